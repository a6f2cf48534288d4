#include "app/widgets/shellviews.h"

#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>

namespace {
// Icons and kind names from what the file system says of an entry alone. The toolkit's own
// provider asks the MIME database of every entry the folder models list, on the GUI thread,
// and that reads the start of each file: a folder of a thousand programs held up the window
// for a second.
class TPlainFileIconProvider : public QFileIconProvider {
  public:
    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }
    QString type(const QFileInfo &info) const override {
        if (info.isRoot())
            return QStringLiteral("Drive");
        return info.isDir() ? QStringLiteral("Folder") : QStringLiteral("File");
    }
};

// Shared by every folder model and never deleted: a model may still ask it while it is
// destroyed.
QAbstractFileIconProvider *PlainFileIcons() {
    static QAbstractFileIconProvider *const provider = new TPlainFileIconProvider;
    return provider;
}
} // namespace

TShellTreeView::TShellTreeView(QWidget *parent)
    : QTreeView(parent), model_(new QFileSystemModel(this)) {
    model_->setIconProvider(PlainFileIcons());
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
    model_->setIconProvider(PlainFileIcons());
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
