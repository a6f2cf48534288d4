// Naming patches from the patch tree: the rename menu of a right press, the rename dialog,
// and the dump with its new name sent to the module; the test write of the debug page.

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include "app/parts/patchnaming.h"

#include "app/dialogs/modalformeditpatchname.h"
#include "app/parts/pagetabs.h"
#include "app/parts/patchstore.h"
#include "app/parts/patchtree.h"
#include "app/parts/transfer.h"
#include "app/parts/transferprogressview.h"
#include "app/parts/writeguard.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/pause.h"
#include "app/window/ports.h"
#include "midi/mididevices.h"
#include "synth/presetwriting.h"
#include "synth/sysexmemory.h"

TPatchNaming::TPatchNaming(const TPatchNamingParts &parts)
    : state_(parts.State), tabs_(parts.Tabs), w_(parts.Widgets), ports_(parts.Ports),
      dialogs_(parts.Dialogs), store_(parts.Store), transfer_(parts.Transfer),
      window_(parts.Window), writeGuard_(parts.WriteGuard), tree_(parts.Tree) {}

QPoint TPatchNaming::RenameMenuPoint(int y) const {
    // Just below and right of the press, on whichever page the tree is shown.
    const QPoint page = tabs_.SheetOrigin(TPage::FileManagement, window_);
    const QPoint tree = tree_.Position();
    const QPoint client(tree.x() + 22, page.y() + tree.y() + y + 29);
    return window_.mapToGlobal(client);
}

void TPatchNaming::TreeViewPatchesRightMouseDown(const QPoint &at) {
    const QModelIndex node = tree_.IndexAt(at);
    rightClickedNode_ = QPersistentModelIndex(node);
    if (!node.isValid()) {
        rightClickedNodeText_.clear();
        return;
    }
    rightClickedNodeText_ = node.data().toString();
    w_.MenuItemRenamePatch->setText(QStringLiteral("rename Patch \"") + rightClickedNodeText_ +
                                    QStringLiteral("\""));
    w_.PopupMenuTreeView->popup(RenameMenuPoint(at.y()));
}

void TPatchNaming::PopupMenuItemRenamePatchClick() {
    if (!rightClickedNode_.isValid())
        return;
    const int patch = rightClickedNode_.row();
    if (patch < 0 || patch >= state_.SXMem->PatchCount())
        return;

    TModalFormEditPatchName dialog(&window_);
    transfer_.SelectPatch(patch);
    const uint16_t n = state_.CurrentPatchNr;
    std::string oldName;
    state_.SXMem->GetPatchName(n, oldName);
    dialog.SetOldName(QString::fromStdString(oldName));
    if (dialog.exec() != QDialog::Accepted)
        return;

    THandlerTransfer handlerTransfer(transfer_);

    const std::string newName = dialog.NewName.toStdString();
    store_.SetPatchName(n, newName, TNodeText::Named);
    if (!state_.SXMem->HasDump(n))
        return;
    const std::vector<int> ports = ports_.OpenOutputs();
    // The bar, and Cancel with it, from the backup's fetch on. The new name stays in the store;
    // without the module's answer it is not sent.
    transfer_.ProgressView().Begin(static_cast<int>(ports.size()));
    if (!writeGuard_.KeepBeforeWrite(static_cast<uint8_t>(n)))
        return;
    const std::vector<uint8_t> named = state_.SXMem->Slot(n);
    for (int port : ports) {
        ports_.Out().SendSysExStream(port, named);
        // Until the dump has crossed the cable and the module has stored it; Cancel ends it.
        if (!tw::PauseUnlessCancelled(tw::AfterDumpSentMs(named.size()),
                                      [this] { return transfer_.CancelRequested(); }))
            return;
        transfer_.ProgressView().Step();
    }
    writeGuard_.ReadBackAfterWrite(static_cast<uint8_t>(n), named);
}

void TPatchNaming::ButtonTestWritePatchNameClick() {
    const uint16_t n = state_.CurrentPatchNr;
    // "azAZäöü": 7 characters, 10 bytes; the node keeps its text.
    store_.SetPatchName(n, "azAZ\xc3\xa4\xc3\xb6\xc3\xbc", TNodeText::Kept);
    std::string readBack;
    state_.SXMem->GetPatchName(n, readBack);
    tabs_.Show(TPage::FileManagement);
}

void TPatchNaming::ConnectHandlers() {
    ConnectGuarded(dialogs_, w_.MenuItemRenamePatch, &QAction::triggered, this,
                   &TPatchNaming::PopupMenuItemRenamePatchClick);
    ConnectGuarded(dialogs_, w_.ButtonTestWritePatchName, &QPushButton::clicked, this,
                   &TPatchNaming::ButtonTestWritePatchNameClick);
}
