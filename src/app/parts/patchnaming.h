#pragma once
// Naming patches from the patch tree: the rename menu of a right press, the rename dialog,
// and the dump with its new name sent to the module; the test write of the debug page.
//
// Reads from the editor state CurrentPatchNr; writes the new name into SXMem and selects the
// renamed patch (TTransfer::SelectPatch). Owns the rename menu and the debug page's test
// button (TPatchNamingWidgets); asks the patch tree which node was pressed and where it is
// (TPatchTree); locks the controls while the dump is sent.

#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QString>

class TPageTabs;
class TPatchTree;
class QWidget;
class TTransfer;
class TPatchStore;
class TPorts;
class TUserDialogs;
class TWriteGuard;
struct TEditorState;
struct TPatchNamingWidgets;

// The pages and parts patch naming works on.
struct TPatchNamingParts {
    TEditorState &State;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TPatchNamingWidgets &Widgets;
    TUserDialogs &Dialogs;
    // Every write into the store, with the node text that follows it.
    TPatchStore &Store;
    TTransfer &Transfer;
    // The window: the rename menu is placed in its coordinates, the dialog over it.
    QWidget &Window;
    // The renamed dump written into the module keeps a backup first and is read back.
    TWriteGuard &WriteGuard;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
    // The patch tree, whose choice it follows and moves.
    TPatchTree &Tree;
};

class TPatchNaming : public QObject {
  public:
    explicit TPatchNaming(const TPatchNamingParts &parts);

    // Binds the rename menu's item and the debug page's test button.
    void ConnectHandlers();

    // The right-button part of TreeViewPatchesMouseDown (at: the press in the tree's viewport).
    void TreeViewPatchesRightMouseDown(const QPoint &at);
    // Where the rename menu opens for a press at y in the tree, in global coordinates.
    QPoint RenameMenuPoint(int y) const;
    void PopupMenuItemRenamePatchClick();
    void ButtonTestWritePatchNameClick();

    // The node the last right press was on (invalid: none).
    const QPersistentModelIndex &RightClickedNode() const { return rightClickedNode_; }

  private:
    TEditorState &state_;
    TPageTabs &tabs_;
    TPatchNamingWidgets &w_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TPatchStore &store_;
    TTransfer &transfer_;
    QWidget &window_;
    TWriteGuard &writeGuard_;

    QPersistentModelIndex rightClickedNode_;
    QString rightClickedNodeText_;
    TPatchTree &tree_;
};
