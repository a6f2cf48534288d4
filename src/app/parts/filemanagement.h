#pragma once
// The file-management page: the folder tree and the .syx file list, the load button's state,
// the folder tree opened at the file folder, the presses on the patch tree, and the one
// patch tree that moves between this page and the ROM page.
//
// Reads from the editor state MidiChannel and CurrentPatchNr. Owns the file page's folder
// tree, file list and data block (TFilePage), which .syx loading asks it for; places the patch
// tree (TPatchTree) on the file page or beside the ROM list's grid (TRomList) as the page tabs
// (TPageTabs) show either; a press on the current patch selects it on the module (TTransfer),
// a right press opens the rename menu (TPatchNaming).

#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

class TPageTabs;
class TPatchTree;
class TPatchNaming;
class TRomList;
class TTransfer;
class TUserDialogs;
struct TEditorState;
struct TFilePage;

// The pages and parts the file-management page works on.
struct TFileManagementParts {
    TEditorState &State;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TFilePage &File;
    // The ROM page's list: where the patch tree goes there, and its patch number.
    TRomList &RomList;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
    TPatchNaming &PatchNaming;
    // The folder the page opens down to (settings.h: TSettings::FileFolder).
    QString FileFolder;
    // The patch tree, whose choice it follows and moves.
    TPatchTree &Tree;
};

class TFileManagement : public QObject {
    Q_OBJECT

  public:
    explicit TFileManagement(const TFileManagementParts &parts);

    // Binds the folder tree, the file list, the presses on the patch tree and the page
    // changes that move the patch tree; the file list starts at the file folder.
    void ConnectHandlers();
    // Locks its controls while a transfer runs (busy) and gives them back at its end.
    void LockForTransfer(bool busy);
    // The page's panel at its width and the data block hidden, once the page is built.
    void FitPage();
    // The file chosen in the file list (empty: none).
    QString ChosenFile() const;
    void FocusFolderTree();
    void ClearDataBlock();
    // Chooses the subfolder of that name in `folder`'s node, once the folder tree lists it (a
    // split has just made it), and shows it; waits a bounded time for the listing.
    void ShowSubfolder(const QPersistentModelIndex &folder, const QString &subfolderName);

    void ShellTreeView1Change(const QString &folder);
    void FileListBox1Change();
    void TreeView_SetParentToFileManagement();
    void TreeView_SetParentToCopyROMtoRAM();
    // A press in the patch tree (x, y in the tree's viewport); the right button opens the
    // rename menu.
    void TreeViewPatchesMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                  int y);
    void MemoSYSEXDataBlockDblClick();
    // "Open .syx file ...": a file the user chooses, shown and chosen on this page, ready to be
    // loaded up into the module with its button.
    void OpenSyxFileClick();
    // The page shows a file: its folder in the folder tree and the file list, the file chosen
    // in the list.
    void ShowFileInFilePage(const QString &path);
    // Expands the folder tree from its root "/" down to the folder, one level per folder
    // name, and returns the node reached (invalid when not even the root is there). Selects
    // nothing.
    QPersistentModelIndex OpenShellTreeAt(const QString &folder, bool *rootFound = nullptr);
    // Chooses a folder's node in the folder tree and scrolls to it, which lists its files.
    void ShowFolder(const QPersistentModelIndex &node);
    // The folder whose files the file list shows.
    QString ListedFolder() const;
    QPersistentModelIndex OpenShellTreeAtFileFolder(bool *rootFound = nullptr) {
        return OpenShellTreeAt(fileFolder_, rootFound);
    }

  signals:
    // A file of the file list was double-clicked.
    void FileDoubleClicked();
    // The file list's choice has changed: a file is chosen (true) or none.
    void ChosenFileChanged(bool chosen);

  private:
    TEditorState &state_;
    TPageTabs &tabs_;
    TFilePage &file_;
    TRomList &romList_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;
    TPatchNaming &patchNaming_;
    const QString fileFolder_;
    TPatchTree &tree_;
};
