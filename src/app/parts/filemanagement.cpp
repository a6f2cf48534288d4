// The file-management page: the folder tree and the .syx file list, the load button's state,
// the folder tree opened at the file folder, the presses on the patch tree, and the one
// patch tree that moves between this page and the ROM page.

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/parts/filemanagement.h"

#include "app/parts/pagetabs.h"
#include "app/parts/patchnaming.h"
#include "app/parts/patchtree.h"
#include "app/parts/romlist.h"
#include "app/parts/transfer.h"
#include "app/widgets/panel.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/pause.h"

namespace {
// How long a split waits for the folder tree to list the new subfolder.
constexpr qint64 kSubfolderListingWaitMs = 2000;

constexpr int kPatchTreeWidth = 128;

} // namespace

TFileManagement::TFileManagement(const TFileManagementParts &parts)
    : state_(parts.State), tabs_(parts.Tabs), file_(parts.File), romList_(parts.RomList),
      dialogs_(parts.Dialogs), transfer_(parts.Transfer), patchNaming_(parts.PatchNaming),
      fileFolder_(parts.FileFolder), tree_(parts.Tree) {}

void TFileManagement::ShellTreeView1Change(const QString &folder) {
    if (folder.isEmpty())
        return;
    file_.SyxFileList->SetDirectory(folder);
    // A file chosen in the folder before is no longer in the list.
    file_.SyxFileList->setCurrentIndex(QModelIndex());
    file_.SyxFileList->clearSelection();
    FileListBox1Change();
}

void TFileManagement::OpenSyxFileClick() {
    // The file page is locked while a transfer runs.
    if (transfer_.TransferRunning())
        return;
    const QString start = file_.SyxFileList->Directory();
    const QStringList paths = dialogs_.ChooseFiles(QStringLiteral("Open .syx file"), start,
                                                   QStringLiteral("SysEx files (*.syx)"));
    // The page shows one file at a time: the first one chosen.
    if (!paths.isEmpty())
        ShowFileInFilePage(paths.front());
}

void TFileManagement::ShowFileInFilePage(const QString &path) {
    const QString folder = QFileInfo(path).absolutePath();
    tabs_.Show(TPage::FileManagement);
    const QModelIndex node = file_.FolderTree->NodeOf(folder);
    if (node.isValid()) {
        // The tree's change shows the folder in the file list.
        file_.FolderTree->setCurrentIndex(node);
        file_.FolderTree->scrollTo(node);
    }
    if (file_.SyxFileList->Directory() != folder)
        ShellTreeView1Change(folder);
    const QModelIndex entry = file_.SyxFileList->Model()->index(path);
    if (entry.isValid()) {
        file_.SyxFileList->setCurrentIndex(entry);
        file_.SyxFileList->scrollTo(entry);
    }
}

void TFileManagement::FileListBox1Change() {
    emit ChosenFileChanged(!QFileInfo(file_.SyxFileList->FileName()).fileName().isEmpty());
}

QPersistentModelIndex TFileManagement::OpenShellTreeAt(const QString &folder, bool *rootFound) {
    // The folder tree of this platform has a single root, "/", where a drive letter's tree
    // has one root per drive: the walk starts at the root the folder's path begins
    // with and then follows the path's folder names, one level at a time. A folder missing on
    // the way stops the walk and leaves no node; a missing root is reported to the caller.
    if (rootFound)
        *rootFound = false;
    QFileSystemModel *model = file_.FolderTree->Model();
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current;
    if (path.startsWith(QLatin1Char('/'))) {
        current = QStringLiteral("/");
    } else {
        if (names.isEmpty())
            return {};
        current = names.takeFirst() + QLatin1Char('/'); // the drive, "C:/"
    }
    QModelIndex node = model->index(current);
    if (!node.isValid())
        return {};
    if (rootFound)
        *rootFound = true;
    file_.FolderTree->expand(node);
    for (const QString &name : names) {
        const QString next =
            current.endsWith(QLatin1Char('/')) ? current + name : current + QLatin1Char('/') + name;
        if (!QFileInfo(next).isDir())
            return {};
        const QModelIndex child = model->index(next);
        if (!child.isValid() || child.parent() != node || model->fileName(child) != name)
            return {};
        node = child;
        current = next;
        file_.FolderTree->expand(node);
    }
    return QPersistentModelIndex(node);
}

void TFileManagement::TreeView_SetParentToFileManagement() {
    tree_.PlaceOn(tabs_.Sheet(TPage::FileManagement),
                  QPoint(file_.MemoSYSEXDataBlock->x() + file_.MemoSYSEXDataBlock->width() + 4,
                         file_.Panel_FileManagement->y()),
                  kPatchTreeWidth, QStringLiteral("Click on a patch to load it from Your Synth !"));
    tree_.ClearSelection();
}

void TFileManagement::TreeView_SetParentToCopyROMtoRAM() {
    const QRect area = romList_.PatchTreeArea();
    tree_.PlaceOn(tabs_.Sheet(TPage::CopyFromROM), area.topLeft(), area.width(),
                  QStringLiteral("Select a patch number to copy a ROM patch to RAM !"));
}

void TFileManagement::TreeViewPatchesMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int x,
                                               int y) {
    if (button == Qt::RightButton) {
        patchNaming_.TreeViewPatchesRightMouseDown(QPoint(x, y));
        return;
    }
    if (button != Qt::LeftButton || !tree_.IsEnabled())
        return;
    const int index = tree_.ChosenNode();
    if (index < 0 || index != state_.CurrentPatchNr)
        return;
    // A press on another node moves the selection, and the selection change selects that
    // patch; this one is for a press on the current patch, which changes no selection.
    const QModelIndex pressed = tree_.IndexAt(QPoint(x, y));
    if (pressed.isValid() && pressed.row() != index)
        return;
    transfer_.SendProgramChange(state_.MidiChannel, state_.CurrentPatchNr);
    romList_.ShowPatchNumber(state_.CurrentPatchNr);
}

void TFileManagement::MemoSYSEXDataBlockDblClick() {}

void TFileManagement::ConnectHandlers() {
    ConnectGuarded(dialogs_, file_.FolderTree, &TShellTreeView::Change, this,
                   &TFileManagement::ShellTreeView1Change);
    ConnectGuarded(dialogs_, file_.SyxFileList, &TFileListBox::Change, this,
                   &TFileManagement::FileListBox1Change);
    connect(file_.SyxFileList, &TFileListBox::DblClick, this, &TFileManagement::FileDoubleClicked);
    // The file list starts at the file folder.
    file_.SyxFileList->SetDirectory(fileFolder_);

    // Every press in the patch tree, before the tree sees it; a right press opens the rename
    // menu and leaves the tree's selection as it is, so that it starts no transfer.
    ConnectGuarded(
        dialogs_, &tree_, &TPatchTree::Pressed, this,
        [this](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint &at) {
            TreeViewPatchesMouseDown(button, modifiers, at.x(), at.y());
        });

    ConnectGuarded(dialogs_, &tabs_, &TPageTabs::PageShown, this, [this](QWidget *page, QWidget *) {
        if (page == tabs_.Sheet(TPage::FileManagement))
            TreeView_SetParentToFileManagement();
        if (page == tabs_.Sheet(TPage::CopyFromROM))
            TreeView_SetParentToCopyROMtoRAM();
    });
}

void TFileManagement::LockForTransfer(bool busy) {
    file_.FolderTree->setEnabled(!busy);
}

void TFileManagement::ShowFolder(const QPersistentModelIndex &node) {
    file_.FolderTree->setCurrentIndex(node);
    file_.FolderTree->scrollTo(node);
}

QString TFileManagement::ListedFolder() const {
    return file_.SyxFileList->Directory();
}

void TFileManagement::FitPage() {
    file_.Panel_FileManagement->resize(848, file_.Panel_FileManagement->height());
    file_.MemoSYSEXDataBlock->hide();
}

QString TFileManagement::ChosenFile() const {
    return file_.SyxFileList->FileName();
}

void TFileManagement::FocusFolderTree() {
    file_.FolderTree->setFocus();
}

void TFileManagement::ClearDataBlock() {
    file_.MemoSYSEXDataBlock->clear();
}

void TFileManagement::ShowSubfolder(const QPersistentModelIndex &folder,
                                    const QString &subfolderName) {
    if (!folder.isValid())
        return;
    QFileSystemModel *model = file_.FolderTree->Model();
    file_.FolderTree->setCurrentIndex(folder);
    file_.FolderTree->collapse(folder);
    file_.FolderTree->expand(folder);
    // The folder model lists a new folder only once its background reader has seen it; an
    // index asked for by path before that points at another row when the listing arrives,
    // and the choice would jump to a neighbouring folder. Wait (bounded) for the listing.
    auto listedChild = [&]() -> QModelIndex {
        for (int row = 0; row < model->rowCount(folder); ++row) {
            const QModelIndex child = model->index(row, 0, folder);
            if (model->fileName(child) == subfolderName)
                return child;
        }
        return {};
    };
    QElapsedTimer waited;
    waited.start();
    QModelIndex child = listedChild();
    while (!child.isValid() &&
           QFileInfo(model->filePath(folder) + QLatin1Char('/') + subfolderName).isDir() &&
           waited.elapsed() < kSubfolderListingWaitMs) {
        tw::WaitAndProcessEvents(10);
        child = listedChild();
    }
    if (child.isValid()) {
        file_.FolderTree->setCurrentIndex(child);
        file_.FolderTree->scrollTo(child);
    }
}
