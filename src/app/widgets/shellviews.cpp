#include "app/widgets/shellviews.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>

TShellTreeView::TShellTreeView(QWidget *parent)
    : QTreeView(parent), model_(new QFileSystemModel(this)) {
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model_->setReadOnly(true);
    model_->setRootPath(QString());
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column)
        hideColumn(column);
    header()->hide();
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { emit Change(PathOf(current)); });
}

QModelIndex TShellTreeView::NodeOf(const QString &folder) const {
    if (!QFileInfo(folder).isDir())
        return {};
    return model_->index(QDir::cleanPath(folder));
}

QString TShellTreeView::PathOf(const QModelIndex &node) const {
    return node.isValid() ? model_->filePath(node) : QString();
}

QString TShellTreeView::SelectedPath() const {
    return PathOf(currentIndex());
}

TFileListBox::TFileListBox(QWidget *parent)
    : QListView(parent), model_(new QFileSystemModel(this)) {
    model_->setFilter(QDir::Files);
    model_->setNameFilterDisables(false);
    model_->setReadOnly(true);
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &) { emit Change(FileName()); });
    connect(this, &QListView::doubleClicked, this,
            [this](const QModelIndex &index) { emit DblClick(model_->filePath(index)); });
}

void TFileListBox::SetMask(const QString &mask) {
    model_->setNameFilters({mask});
}

void TFileListBox::SetDirectory(const QString &folder) {
    directory_ = folder;
    setRootIndex(model_->setRootPath(folder));
}

QString TFileListBox::FileName() const {
    const QModelIndex index = currentIndex();
    return index.isValid() ? model_->filePath(index) : QString();
}
