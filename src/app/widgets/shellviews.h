#pragma once
// The folder tree and the file list of the file-management page, both over the file
// system: the tree shows folders only, the list the files of one folder that match a mask.

#include <QListView>
#include <QModelIndex>
#include <QString>
#include <QTreeView>

class QFileSystemModel;

class TShellTreeView : public QTreeView {
    Q_OBJECT

  public:
    explicit TShellTreeView(QWidget *parent = nullptr);

    QFileSystemModel *Model() const { return model_; }
    // The node of a folder (invalid when it does not exist).
    QModelIndex NodeOf(const QString &folder) const;
    QString PathOf(const QModelIndex &node) const;
    QString SelectedPath() const;

  signals:
    // The selected folder changed.
    void Change(const QString &folder);

  private:
    QFileSystemModel *model_;
};

class TFileListBox : public QListView {
    Q_OBJECT

  public:
    explicit TFileListBox(QWidget *parent = nullptr);

    QFileSystemModel *Model() const { return model_; }
    void SetMask(const QString &mask); // for example "*.syx"
    void SetDirectory(const QString &folder);
    QString Directory() const { return directory_; }
    // The full path of the selected file; empty when none is selected.
    QString FileName() const;

  signals:
    void Change(const QString &file);
    void DblClick(const QString &file);

  private:
    QFileSystemModel *model_;
    QString directory_;
};
