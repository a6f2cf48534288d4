// Naming patches from the patch tree: the rename menu, the rename dialog answered here, the
// named dump sent to the module; the test write of the debug page.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "app/dialogs/modalformeditpatchname.h"
#include "filepagefixture.h"
#include "midi/mididevices.h"
#include "synth/presetwriting.h"
#include "synth/sysexmemory.h"

namespace {

Messages Selection(int patch) {
    Messages m;
    for (const Bytes &b : tw::BankAndProgramChangeBytes(0, static_cast<uint8_t>(patch)))
        m.push_back(b);
    return m;
}

class RenamePatchTest : public FilePageTest {
  protected:
    void RightPress(int node) {
        QTreeWidget *tree = TreeViewPatches();
        QTreeWidgetItem *item = tree->topLevelItem(node);
        tree->scrollToItem(item);
        QTest::mousePress(tree->viewport(), Qt::RightButton, {},
                          tree->visualItemRect(item).center());
    }

    // Runs the rename command; `answer` works the dialog as the user would, once it is shown.
    void Rename(const TWindowProbe &w, int node,
                const std::function<void(TModalFormEditPatchName &)> &answer) {
        // The press opens the popup and records the right-clicked node; the menu is hidden again,
        // and its rename action is triggered directly below instead.
        RightPress(node);
        w.Find<QMenu>("PopupMenuTreeView")->hide();
        // Cleared so that a run where no dialog is found leaves it empty rather than holding an
        // earlier run's old name.
        shownOldName.clear();
        // The zero-delay callback runs from the event loop that is active while the dialog is
        // shown, so it finds the dialog as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto *dialog =
                qobject_cast<TModalFormEditPatchName *>(QApplication::activeModalWidget());
            // With no modal dialog, `answer` is never called and `shownOldName` stays empty.
            if (!dialog)
                return;
            shownOldName = dialog->EditOldName->text();
            answer(*dialog);
        });
        // Should the dialog not be found, it is closed rather than left waiting.
        QTimer::singleShot(5000, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        w.Find<QAction>("MenuItemRenamePatch")->trigger();
        settle();
    }

    // keyClicks adds to whatever the field already holds, so the new-name field starts empty
    // (checked in the first rename test). An empty `text` types nothing and then presses OK, which
    // is the "empty name" case below.
    static void Type(TModalFormEditPatchName &d, const QString &text) {
        QTest::keyClicks(d.EditNewName, text);
        QTest::mouseClick(d.ButtonOK, Qt::LeftButton);
    }

    // The pauses of `ms` that Cancel may end: the module's storing after each send.
    int StoringPausesOf(int ms) const {
        // Counts the recorded pauses that equal the pair exactly; for example, two sends each
        // followed by a storing pause of `ms` give 2.
        return static_cast<int>(std::count(pauses.begin(), pauses.end(),
                                           std::make_pair(tw::PauseKind::UntilCancelled, ms)));
    }

    std::string NameOf(const TWindowProbe &w, int patch) {
        std::string name;
        w.State().SXMem->GetPatchName(static_cast<uint16_t>(patch), name);
        return name;
    }

    // Set from the dialog's read-only old-name field by the callback in Rename, and checked after
    // Rename returns.
    QString shownOldName;
};

} // namespace

TEST_F(RenamePatchTest, RightPressOpensTheMenuNamedAfterTheNodeAndStartsNoTransfer) {
    TWindowProbe w(OpenOnModule());
    ShowPage(TabSheet_FileManagement());
    ASSERT_TRUE(TreeViewPatches()->isEnabled());
    // The node text is set by hand so the menu item's text can be compared with it.
    TreeViewPatches()->topLevelItem(3)->setText(0, QStringLiteral("3 - Strings"));
    RightPress(3);
    settle();
    EXPECT_TRUE(w.Find<QMenu>("PopupMenuTreeView")->isVisible());
    EXPECT_EQ(w.Find<QAction>("MenuItemRenamePatch")->text(),
              QStringLiteral("rename Patch \"3 - Strings\""));
    // The node stays recorded as the right-clicked one, here row 3.
    EXPECT_EQ(w.PatchNaming().RightClickedNode().row(), 3);
    // The press selects nothing in the tree, so no patch is fetched or selected yet.
    EXPECT_TRUE(TreeViewPatches()->selectedItems().isEmpty());
    EXPECT_TRUE(ToModule().empty());
    // Hidden so that the popup does not stay open after the test.
    w.Find<QMenu>("PopupMenuTreeView")->hide();
}

TEST_F(RenamePatchTest, NewNameGoesIntoTheDumpTheNodeAndEveryOpenOutput) {
    // The second port is added before the window opens and then opened as an output, so a rename
    // sends to two open outputs.
    const int second = service->AddOutputPort("Second Output");
    TWindowProbe w(OpenOnModule());
    tw::MidiOutput().OpenPort(second);
    w.State().SXMem->FillSlot(3, tw::GeneratedPatch(0, 3));
    w.State().SXMem->SetPatchName(3, "Old Name");
    // Only the rename's traffic is compared from here on.
    service->ClearSent();

    Rename(w, 3, [](TModalFormEditPatchName &d) {
        EXPECT_TRUE(d.EditNewName->text().isEmpty());
        EXPECT_EQ(d.EditNewName->maxLength(), 39);
        EXPECT_TRUE(d.EditOldName->isReadOnly());
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Enter new patch name"));
        Type(d, QStringLiteral("Glass Bells"));
    });
    EXPECT_EQ(shownOldName, QStringLiteral("Old Name"));
    EXPECT_EQ(w.State().CurrentPatchNr, 3);
    EXPECT_EQ(NameOf(w, 3), "Glass Bells");
    EXPECT_EQ(TreeViewPatches()->topLevelItem(3)->text(0), QStringLiteral("3 - Glass Bells"));
    const Bytes named = w.State().SXMem->Slot(3);
    // The dump is framed by a preset request before it (the backup's fetch) and another after it,
    // which reads the preset back for the "written and verified" message.
    const Messages framed{PresetRequest(3), named, PresetRequest(3)};
    Messages expected = Selection(3);
    expected.insert(expected.end(), framed.begin(), framed.end());
    EXPECT_EQ(ToModule(), expected);
    // The second output receives the framed messages without the bank and program selection.
    EXPECT_EQ(service->Sent(second), framed);
    EXPECT_EQ(module->Module().PatchDump(3), named);
    EXPECT_EQ(EditMidiMonIn()->text(), QStringLiteral("Preset 3 written and verified"));
    EXPECT_EQ(StoringPausesOf(tw::AfterDumpSentMs(670)), 2); // one wait after each send
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
}

// The module has been switched off, its ports still open: the new name stays in the store and
// the tree, but the rename says at once that the preset was not written, and sends nothing.
TEST_F(RenamePatchTest, ARenameThatNoModuleAnswersKeepsTheNameAndSendsNothing) {
    TWindowProbe w(OpenOnModule());
    w.State().SXMem->FillSlot(3, tw::GeneratedPatch(0, 3));
    // The module's output index is kept before the module is destroyed, so what still goes to that
    // port can be checked.
    const int out = module->OutputIndex();
    module.reset();
    service->ClearSent();
    Rename(w, 3, [](TModalFormEditPatchName &d) { Type(d, QStringLiteral("Glass Bells")); });

    EXPECT_EQ(NameOf(w, 3), "Glass Bells");
    EXPECT_EQ(TreeViewPatches()->topLevelItem(3)->text(0), QStringLiteral("3 - Glass Bells"));
    Messages expected = Selection(3);
    expected.push_back(PresetRequest(3)); // the backup's fetch, which nothing answers
    // Only the selection and the single unanswered request go out; the dump never follows.
    EXPECT_EQ(service->Sent(out), expected);
    EXPECT_EQ(dialogs.Messages,
              QStringList{QStringLiteral("No answer from the module: preset 3 was not written")});
    EXPECT_EQ(StoringPausesOf(tw::AfterDumpSentMs(670)), 0);
    EXPECT_FALSE(w.Transfer().TransferRunning());
}

// Cancel pressed while the rename pauses after its send to the first output: the pause ends
// with the press; the second output gets no dump, nothing is read back, the controls come back.
TEST_F(RenamePatchTest, CancelDuringThePauseAfterASendEndsTheRename) {
    const int first = service->AddOutputPort("First Output");
    TWindowProbe w(OpenOnModule());
    tw::MidiOutput().OpenPort(first);
    // The added port must come before the module's output, so that the first send, and the pause
    // in which Cancel is pressed, happen before the module's output receives any dump.
    ASSERT_LT(first, module->OutputIndex());
    w.State().SXMem->FillSlot(3, tw::GeneratedPatch(0, 3));
    service->ClearSent();
    bool pressed = false;
    // The previous handler is returned and kept, and it is restored after the rename. This handler
    // records every pause and queues one Cancel click at the first pause that is not ProcessEvents
    // while the button is visible.
    const tw::PauseHandler fixtures = tw::SetPauseHandler([&](tw::PauseKind kind, int ms) {
        pauses.emplace_back(kind, ms);
        if (!pressed && kind != tw::PauseKind::ProcessEvents &&
            ButtonCancelTransfer()->isVisible()) {
            pressed = true;
            // The press reaches the window as an event, while the pause runs.
            QMetaObject::invokeMethod(
                &w.Form(), [&] { QTest::mouseClick(ButtonCancelTransfer(), Qt::LeftButton); },
                Qt::QueuedConnection);
        }
        // A Sleep pause returns at once. Other pauses deliver pending messages and process events,
        // which is how the queued click runs within the pause.
        if (kind == tw::PauseKind::Sleep)
            return;
        Deliver();
        QCoreApplication::processEvents();
    });
    Rename(w, 3, [](TModalFormEditPatchName &d) { Type(d, QStringLiteral("Glass Bells")); });
    tw::SetPauseHandler(fixtures);

    ASSERT_TRUE(pressed);
    const Bytes named = w.State().SXMem->Slot(3);
    // The first output got the request and the named dump, but no read-back request.
    EXPECT_EQ(service->Sent(first), (Messages{PresetRequest(3), named}));
    Messages expected = Selection(3);
    expected.push_back(PresetRequest(3));
    EXPECT_EQ(ToModule(), expected) << "no dump and no read-back after Cancel";
    // The last pause was the storing pause that Cancel ended.
    EXPECT_EQ(pauses.back(),
              std::make_pair(tw::PauseKind::UntilCancelled, tw::AfterDumpSentMs(670)));
    EXPECT_FALSE(w.Transfer().TransferRunning());
    EXPECT_FALSE(ButtonCancelTransfer()->isVisible());
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(RenamePatchTest, CancelEmptyNameAndEmptySlot) {
    TWindowProbe w(OpenOnModule());
    w.State().SXMem->FillSlot(5, tw::GeneratedPatch(0, 5));
    w.State().SXMem->SetPatchName(5, "Keep");
    TreeViewPatches()->topLevelItem(5)->setText(0, QStringLiteral("5 - Keep"));

    // For each case: the slot renamed, whether Cancel is pressed, the text typed, and the expected
    // node text, stored name and whether a dump goes out.
    struct Case {
        const char *what;
        int patch;
        bool cancel;
        QString typed;
        QString nodeText;
        std::string name;
        bool dumpSent;
    };
    // The order matters: the cancel case checks that "Keep" survives before the empty-name case
    // clears the name of patch 5. Slot 6 is never filled, so its node text changes but no name is
    // stored and no dump is sent.
    const Case cases[] = {
        {"cancel", 5, true, {}, QStringLiteral("5 - Keep"), "Keep", false},
        {"empty slot", 6, false, QStringLiteral("New"), QStringLiteral("6 - New"), "", false},
        {"empty name", 5, false, {}, QStringLiteral("5 - "), "", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both the sent messages and the recorded pauses are reset so that each case is counted on
        // its own.
        service->ClearSent();
        pauses.clear();
        Rename(w, c.patch, [&c](TModalFormEditPatchName &d) {
            if (c.cancel)
                QTest::mouseClick(d.ButtonCancel, Qt::LeftButton);
            else
                Type(d, c.typed);
        });
        EXPECT_EQ(TreeViewPatches()->topLevelItem(c.patch)->text(0), c.nodeText);
        EXPECT_EQ(NameOf(w, c.patch), c.name);
        Messages expected = Selection(c.patch); // the selection goes out before the dialog
        if (c.dumpSent)
            expected.insert(expected.end(), {PresetRequest(c.patch),
                                             w.State().SXMem->Slot(static_cast<uint16_t>(c.patch)),
                                             PresetRequest(c.patch)});
        EXPECT_EQ(ToModule(), expected);
        // With only the module's output open there is a single send, so one storing pause per
        // dump.
        EXPECT_EQ(StoringPausesOf(tw::AfterDumpSentMs(670)), c.dumpSent ? 1 : 0);
    }
    // Typing a name for the empty slot did not fill it.
    EXPECT_TRUE(w.State().SXMem->Slot(6).empty());
}

TEST_F(RenamePatchTest, TestWriteStoresTheFixedNameOnly) {
    TWindowProbe w(OpenOnModule());
    w.State().SXMem->FillSlot(2, tw::GeneratedPatch(0, 2));
    // The test write acts on the current patch, so patch 2 is made current first.
    w.State().CurrentPatchNr = 2;
    const QString nodeText = TreeViewPatches()->topLevelItem(2)->text(0);
    w.Find<QPushButton>("ButtonTestWritePatchName")->click();

    const Bytes &slot = w.State().SXMem->Slot(2);
    // The 78 bytes of the slot from offset 589 up to, but not including, 667.
    const Bytes cells(slot.begin() + 589, slot.begin() + 667);
    Bytes expected = {0x06, 0x01, 0x07, 0x0A, 0x04, 0x01, 0x05, 0x0A, 0x0C, 0x03,
                      0x0A, 0x04, 0x0C, 0x03, 0x0B, 0x06, 0x0C, 0x03, 0x0B, 0x0C};
    // The listed bytes are followed by zeros up to the window's 78 bytes.
    expected.resize(78, 0x00);
    EXPECT_EQ(cells, expected);
    EXPECT_EQ(NameOf(w, 2), "azAZ\xc3\xa4\xc3\xb6\xc3\xbc");
    // Unlike a rename, the test write leaves the node text unchanged, sends nothing and keeps the
    // page shown.
    EXPECT_EQ(TreeViewPatches()->topLevelItem(2)->text(0), nodeText);
    EXPECT_TRUE(ToModule().empty());
    EXPECT_EQ(ExtendedNotebookMain()->currentWidget(), TabSheet_FileManagement());
}
