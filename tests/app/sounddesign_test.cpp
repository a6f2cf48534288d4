// Undo and redo, Compare and Mutate in the window: what the sliders show and what goes to the
// module on every open output.

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>

#include "app/parts/sounddesign.h"
#include "app/widgets/myecslider.h"
#include "explorefixture.h"
#include "params/parameters.h"
#include "synth/sounddesign.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "windowfixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// A parameter change as it left the port: parameter number and value.
struct Sent {
    int number;
    int value;
    bool operator==(const Sent &) const = default;
};

Bytes Hex(const std::string &text) {
    Bytes out;
    tw::SysExTextToStream(text, out);
    return out;
}

std::ostream &operator<<(std::ostream &os, const Sent &s) {
    return os << "{" << s.number << ", " << s.value << "}";
}

class SoundDesignTest : public WindowTest {
  protected:
    TWindowProbe OpenWithPort() {
        port = service->AddOutputPort("Recorder");
        answerIn = service->AddInputPort("Recorder");
        TWindowProbe w(Open());
        WaitForDetection();
        tw::MidiOutput().OpenPort(port);
        service->SetRecording(true);
        w.SoundDesign().SetClock([this] { return now; });
        ClearSent();
        return w;
    }
    void ClearSent() {
        service->WaitIdle();
        service->ClearSent();
    }
    // The parameter changes the port got (byte 7 is the command 08), decoded.
    std::vector<Sent> SentChanges() {
        service->WaitIdle();
        std::vector<Sent> changes;
        for (const Bytes &m : service->Sent(port))
            if (m.size() == 13 && m[7] == 0x08)
                changes.push_back({m[8] * 128 + m[9], static_cast<int8_t>(m[10] << 4 | m[11])});
        return changes;
    }
    // Shows a stored patch in slot 3 as the current patch.
    void ShowPatch(const TWindowProbe &w, const Bytes &dump) {
        ASSERT_TRUE(w.State().SXMem->FillSlot(3, dump));
        w.State().CurrentPatchNr = 3;
        w.LiveEditing().ShowPatchInControls(3);
        ClearSent();
    }
    // Moves a slider by hand at the fixture's time, then lets `later` pass.
    void Move(const TWindowProbe &w, int number, int value,
              std::chrono::milliseconds later = 1000ms) {
        TMyECSlider *slider = w.LiveEditing().SliderOf(number);
        ASSERT_NE(slider, nullptr);
        ASSERT_NE(slider->Value(), value) << number;
        slider->SetPosition(value);
        now += later;
    }
    int Slider(const TWindowProbe &w, int number) {
        return w.LiveEditing().SliderOf(number)->Value();
    }

    int port = -1;
    int answerIn = -1; // where AnswerPresetRequests answers
    std::chrono::steady_clock::time_point now{};

    // A module behind the recorder that answers each request for a preset with a dump of it:
    // a write into a preset goes out only where the module answers the backup's fetch.
    void AnswerPresetRequests() {
        service->SetOutputPeer(port, [this](const Bytes &m) {
            if (m.size() != 10 || m[7] != 0x01)
                return;
            Bytes held = tw::GeneratedPatch(0, 50);
            held[8] = m[8];
            service->FeedInput(answerIn, held);
        });
    }
};

Bytes Patch() {
    Bytes dump = tw::GeneratedPatch(0, 3);
    tw::SetParameterValue(dump, 1, 10);
    tw::SetParameterValue(dump, 8, 2);
    tw::SetParameterValue(dump, 9, static_cast<int8_t>(0x53)); // Mod Source 1 = 3, 2 = 21
    tw::SetParameterValue(dump, 13, 4);
    return dump;
}

TEST_F(SoundDesignTest, UndoAndRedoMoveTheSlidersAndSendAsAMoveByHand) {
    TWindowProbe w(OpenWithPort());
    ShowPatch(w, Patch());
    EXPECT_TRUE(w.Find<QMenu>("Menu_Edit")->menuAction()->isVisible());
    EXPECT_FALSE(ActionUndo()->isEnabled());
    EXPECT_EQ(ActionUndo()->text(), QStringLiteral("Undo"));

    // A drag on row 1 (moves 100 ms apart) is one step; a pause of 600 ms starts the next.
    Move(w, 1, 11, 100ms);
    Move(w, 1, 12, 100ms);
    Move(w, 1, 13, 600ms);
    Move(w, 1, 14);
    Move(w, 330, 25); // Mod Source 2, the high nibble of row 9
    Move(w, 8, 5);
    EXPECT_EQ(w.SoundDesign().History().UndoCount(), 4u);
    // The description's ampersand is shown as it stands, not taken as a shortcut mark.
    EXPECT_EQ(ActionUndo()->text(),
              QStringLiteral("Undo Osc 1 Pich Mod Range for Mod Source 1 && 2"));
    ClearSent();

    ActionUndo()->trigger();
    ActionUndo()->trigger();
    EXPECT_EQ(Slider(w, 8), 2);
    EXPECT_EQ(Slider(w, 330), 21);
    EXPECT_EQ(Slider(w, 9), 3);
    EXPECT_EQ(SentChanges(), (std::vector<Sent>{{8, 2}, {330, 21}}));
    EXPECT_TRUE(w.State().PatchEdited);

    ActionUndo()->trigger(); // the single move to 14
    EXPECT_EQ(Slider(w, 1), 13);
    EXPECT_EQ(ActionUndo()->text(),
              QStringLiteral("Undo ") + QString::fromStdString(tw::ParameterCaption(1)));
    ActionUndo()->trigger(); // the drag
    EXPECT_EQ(Slider(w, 1), 10);
    EXPECT_FALSE(ActionUndo()->isEnabled());
    ActionUndo()->trigger(); // nothing left: nothing sent
    EXPECT_EQ(ActionRedo()->text(),
              QStringLiteral("Redo ") + QString::fromStdString(tw::ParameterCaption(1)));
    ClearSent();

    ActionRedo()->trigger();
    ActionRedo()->trigger();
    EXPECT_EQ(Slider(w, 1), 14);
    EXPECT_EQ(SentChanges(), (std::vector<Sent>{{1, 13}, {1, 14}}));
    // The moves of an undo or redo are no steps of their own, and a new move ends the redo.
    EXPECT_EQ(w.SoundDesign().History().UndoCount(), 2u);
    EXPECT_EQ(w.SoundDesign().History().RedoCount(), 2u);
    Move(w, 13, 7);
    EXPECT_FALSE(ActionRedo()->isEnabled());
    EXPECT_EQ(w.SoundDesign().History().UndoCount(), 3u);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

TEST_F(SoundDesignTest, TheShortcutsUndoAndRedo) {
    TWindowProbe w(OpenWithPort());
    ShowPatch(w, Patch());
    Move(w, 1, 20);
    w.Form().activateWindow();
    QApplication::setActiveWindow(&w.Form());
    QTest::keyClick(&w.Form(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Slider(w, 1), 10);
    QTest::keyClick(&w.Form(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Slider(w, 1), 20);
    ActionUndo()->trigger();
    QTest::keyClick(&w.Form(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Slider(w, 1), 20);
}

// Another module, device or channel: the edits are nothing to undo there. A store keeps them,
// and so does showing another patch (a step of its own, see
// ShowingAnotherPatchAfterAnEditIsAnUndoStepOnTheModuleToo). After a device switch the rows
// show no patch of the device, so there is nothing to mutate.
TEST_F(SoundDesignTest, AnotherSoundOrModuleClearsTheHistoryAndAStoreKeepsIt) {
    struct Case {
        const char *what;
        std::function<void()> act;
        bool cleared;
        bool stillShown = true;
    };
    const Case cases[] = {
        {"a download",
         [this] {
             WindowProbe().Transfer().ButtonLoadAllPatchesClick();
             emit TimerTimeout()->Timer(); // ends it: no module answers
         },
         true},
        {"a device switch",
         [this] {
             ComboBoxDevice()->setCurrentIndex(1);
             emit ComboBoxDevice()->activated(1);
             WaitForDetection();
         },
         true, false},
        {"a channel change", [this] { Find<QSpinBox>("SpinEdit_MIDIchannel")->setValue(5); }, true},
        {"a store", [this] { ButtonSaveSoundToPresetNr()->click(); }, false},
    };
    TWindowProbe w(OpenWithPort());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ShowPatch(w, Patch());
        Move(w, 1, 20);
        Move(w, 8, 5);
        ActionUndo()->trigger();
        ASSERT_TRUE(ActionRedo()->isEnabled());
        c.act();
        EXPECT_EQ(w.SoundDesign().History().CanUndo(), !c.cleared);
        EXPECT_EQ(w.SoundDesign().History().CanRedo(), !c.cleared);
        EXPECT_EQ(ActionUndo()->isEnabled(), !c.cleared);
        EXPECT_EQ(ActionRedo()->isEnabled(), !c.cleared);
        EXPECT_EQ(ButtonMutate()->isEnabled(), c.stillShown);
        if (!c.cleared) {
            ActionUndo()->trigger();
            EXPECT_EQ(Slider(w, 1), 10);
        }
    }
}

TEST_F(SoundDesignTest, ComparePlaysTheStoredPatchWithLockedSlidersAndBringsTheEditBack) {
    TWindowProbe w(OpenWithPort());
    ShowPatch(w, Patch());
    QPushButton *compare = ButtonCompare();
    EXPECT_FALSE(compare->isEnabled()); // nothing edited
    Move(w, 1, 20);
    Move(w, 330, 25);
    Move(w, 13, 9);
    Move(w, 13, 4); // back where it was stored: no difference
    ASSERT_TRUE(compare->isEnabled());
    const size_t steps = w.SoundDesign().History().UndoCount();
    ClearSent();

    compare->click();
    EXPECT_TRUE(w.SoundDesign().Comparing());
    EXPECT_EQ(SentChanges(), (std::vector<Sent>{{1, 10}, {330, 21}}));
    EXPECT_EQ(Slider(w, 1), 10);
    EXPECT_EQ(Slider(w, 330), 21);
    EXPECT_FALSE(w.LiveEditing().SliderOf(1)->isEnabled());
    EXPECT_FALSE(w.LiveEditing().SliderOf(343)->isEnabled());
    EXPECT_FALSE(ActionUndo()->isEnabled());
    EXPECT_FALSE(ButtonMutate()->isEnabled());
    ClearSent();

    compare->click();
    EXPECT_FALSE(w.SoundDesign().Comparing());
    EXPECT_EQ(SentChanges(), (std::vector<Sent>{{1, 20}, {330, 25}}));
    EXPECT_EQ(Slider(w, 1), 20);
    EXPECT_EQ(Slider(w, 330), 25);
    EXPECT_TRUE(w.LiveEditing().SliderOf(1)->isEnabled());
    EXPECT_EQ(w.SoundDesign().History().UndoCount(), steps);
    EXPECT_TRUE(ActionUndo()->isEnabled());
    EXPECT_TRUE(w.State().PatchEdited);

    // Storing while comparing stores the edited sound: it goes back to the module first.
    compare->click();
    AnswerPresetRequests();
    ClearSent();
    ButtonSaveSoundToPresetNr()->click();
    service->WaitIdle();
    const std::vector<Bytes> sent = service->Sent(port);
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], Hex(tw::SYSEXstr_ParameterChange("0209", 0, 1, 20)));
    EXPECT_EQ(sent.back(), Hex(tw::SYSEXstr_SaveEditBuffer("0209", 0)));
    EXPECT_FALSE(w.SoundDesign().Comparing());
    EXPECT_FALSE(compare->isChecked());
    EXPECT_FALSE(compare->isEnabled()); // stored: nothing edited any more
    // No module answers on this port, so the store is not verified (which is said); nothing
    // went wrong inside the window.
    EXPECT_TRUE(dialogs.Exceptions.isEmpty());
}

TEST_F(SoundDesignTest, CompareWithNoDifferenceSendsNothing) {
    TWindowProbe w(OpenWithPort());
    ShowPatch(w, Patch());
    Move(w, 1, 20);
    Move(w, 1, 10);
    ASSERT_TRUE(ButtonCompare()->isEnabled());
    ClearSent();
    ButtonCompare()->click();
    EXPECT_TRUE(w.SoundDesign().Comparing());
    EXPECT_FALSE(w.LiveEditing().SliderOf(1)->isEnabled());
    ButtonCompare()->click();
    EXPECT_TRUE(SentChanges().empty());
}

TEST_F(SoundDesignTest, ShowingAnotherPatchEndsCompareWithoutSending) {
    TWindowProbe w(OpenWithPort());
    ShowPatch(w, Patch());
    Move(w, 1, 20);
    ButtonCompare()->click();
    ClearSent();
    w.LiveEditing().ShowPatchInControls(3);
    EXPECT_FALSE(w.SoundDesign().Comparing());
    EXPECT_FALSE(ButtonCompare()->isChecked());
    EXPECT_FALSE(ButtonCompare()->isEnabled());
    EXPECT_TRUE(w.LiveEditing().SliderOf(1)->isEnabled());
    EXPECT_EQ(Slider(w, 1), 10);
    EXPECT_TRUE(SentChanges().empty());
}

TEST_F(SoundDesignTest, MutateAtOneAndAHundredPercentStaysInsideTheLimitsAsOneStep) {
    struct Case {
        int device;
        int amount;
    };
    TWindowProbe w(OpenWithPort());
    for (const Case c : {Case{0, 1}, Case{0, 100}, Case{1, 1}, Case{1, 100}}) {
        SCOPED_TRACE(testing::Message() << "device " << c.device << ", " << c.amount << " %");
        if (c.device != ComboBoxDevice()->currentIndex()) {
            ComboBoxDevice()->setCurrentIndex(c.device);
            emit ComboBoxDevice()->activated(c.device);
            WaitForDetection();
        }
        // Every row at its top, a waveshape above the Bass II's limit.
        Bytes dump = tw::GeneratedPatch(c.device, 3);
        for (int row = 0; row < tw::ParameterCount; ++row)
            tw::SetParameterValue(dump, row, static_cast<int8_t>(tw::ParameterTable[row].Max));
        tw::SetParameterValue(dump, 17, 110);
        ShowPatch(w, dump);
        const Bytes before = w.SoundDesign().EditedSound();
        SpinEdit_MutateAmount()->setValue(c.amount);
        MemoDataOutputLog()->clear();

        ButtonMutate()->click();

        const QRegularExpressionMatch seedText =
            QRegularExpression(
                QStringLiteral("Mutate %1 %: (\\d+) parameters moved, seed (\\d+)").arg(c.amount))
                .match(MemoDataOutputLog()->toPlainText());
        ASSERT_TRUE(seedText.hasMatch()) << MemoDataOutputLog()->toPlainText().toStdString();
        const tw::TMutation expected =
            tw::MutateSound(before, c.amount, seedText.captured(2).toUInt(), c.device);
        EXPECT_EQ(seedText.captured(1).toULongLong(), expected.changes.size());
        EXPECT_FALSE(expected.changes.empty());
        std::vector<Sent> moved;
        for (const tw::TParameterChange &change : expected.changes)
            moved.push_back({change.parameterNumber, change.newValue});
        EXPECT_EQ(SentChanges(), moved);
        for (uint16_t number : tw::DumpParameterNumbers()) {
            const int value = Slider(w, number);
            EXPECT_EQ(value, tw::SliderValueInDump(expected.dump, number, c.device)) << number;
            if (number < tw::ParameterCount) {
                EXPECT_GE(value, tw::ParameterTable[number].Min) << number;
                EXPECT_LE(value, tw::RowMax(number, c.device)) << number;
                if (tw::IsReservedRow(number)) {
                    EXPECT_EQ(value, tw::SliderValueInDump(before, number, c.device)) << number;
                }
            }
        }
        EXPECT_EQ(w.SoundDesign().History().UndoCount(), 1u);
        EXPECT_EQ(ActionUndo()->text(), QStringLiteral("Undo Mutate"));

        ClearSent();
        ActionUndo()->trigger();
        EXPECT_EQ(SentChanges().size(), expected.changes.size());
        EXPECT_EQ(w.SoundDesign().EditedSound(), before);
    }
}

// The window on the virtual module, which keeps an edited sound over a program change as the
// module does.
class SoundDesignOnModuleTest : public ExploreTest {
  protected:
    tw::TOscillatorPages Pages() const {
        return {IsTabVisible(TabSheetOSC12()), IsTabVisible(TabSheetOSC34())};
    }
    tw::TOscillatorPages PagesOfRows() const {
        return tw::OscillatorPagesFor(
            WindowProbe().LiveEditing().SliderOf(tw::ProgramTypeRow)->Value());
    }
};

// A Mutate of patch 3, then a click on patch 5 in the tree: the rows and the module play patch
// 5, and Ctrl+Z brings the mutated sound back into the rows and the module's edit buffer, with
// patch 3 highlighted and current again. Nothing is asked.
TEST_F(SoundDesignOnModuleTest, ShowingAnotherPatchAfterAnEditIsAnUndoStepOnTheModuleToo) {
    TWindowProbe w(OpenOnModule());
    QTreeWidget *tree = TreeViewPatches();
    Select(3);
    SpinEdit_MutateAmount()->setValue(30);
    ButtonMutate()->click();
    const Bytes mutated = w.SoundDesign().EditedSound();
    ASSERT_FALSE(SameSound(mutated, w.State().SXMem->Slot(3)));
    ASSERT_TRUE(SameSound(ModuleSound(), mutated));

    Select(5);
    const Bytes patch5 = module->Module().PatchDump(5);
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), patch5));
    EXPECT_TRUE(SameSound(ModuleSound(), patch5)) << "the module plays the patch shown";
    EXPECT_EQ(module->Module().SelectedProgram(), 5);
    ASSERT_TRUE(ActionUndo()->isEnabled());
    EXPECT_EQ(ActionUndo()->text(), QStringLiteral("Undo show patch 5"));

    w.Form().activateWindow();
    QApplication::setActiveWindow(&w.Form());
    QTest::keyClick(&w.Form(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), mutated));
    EXPECT_TRUE(SameSound(ModuleSound(), mutated));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(3));
    EXPECT_EQ(w.State().CurrentPatchNr, 3);
    EXPECT_EQ(w.State().ShownPatchNr, 3);
    EXPECT_EQ(EditRAMnumber()->text(), QStringLiteral("3"));
    EXPECT_EQ(ActionUndo()->text(), QStringLiteral("Undo Mutate"));
    // Compare works on patch 3 again: the stored patch against the mutated sound.
    EXPECT_TRUE(ButtonCompare()->isEnabled());
    ButtonCompare()->click();
    EXPECT_TRUE(SameSound(ModuleSound(), w.State().SXMem->Slot(3)));
    ButtonCompare()->click();
    EXPECT_TRUE(SameSound(ModuleSound(), mutated));

    // Redo shows patch 5 again, the undo of the Mutate the stored patch 3.
    ActionRedo()->trigger();
    EXPECT_TRUE(SameSound(ModuleSound(), patch5));
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(5));
    ActionUndo()->trigger();
    ActionUndo()->trigger();
    EXPECT_TRUE(SameSound(w.SoundDesign().EditedSound(), w.State().SXMem->Slot(3)));
    EXPECT_TRUE(SameSound(ModuleSound(), w.State().SXMem->Slot(3)));
    EXPECT_FALSE(ActionUndo()->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(dialogs.Questions.isEmpty());

    // Browsing on with nothing edited and nothing to undo is no step and sends no parameter.
    service->SetRecording(true);
    service->ClearSent();
    Select(6);
    EXPECT_FALSE(ActionUndo()->isEnabled());
    EXPECT_FALSE(ActionRedo()->isEnabled());
    for (const Bytes &m : service->Sent(module->OutputIndex()))
        EXPECT_NE(m.size(), 13u) << "a parameter change";
}

// The oscillator pages follow the program type of the sound in the rows: from the start, after
// a download, after a Mutate and after every switch of Compare, as after a patch is shown.
TEST_F(SoundDesignOnModuleTest, TheOscillatorPagesFollowTheProgramTypeThroughCompare) {
    AttachModule(0);
    Bytes pair2 = module->Module().PatchDump(4);
    tw::SetParameterValue(pair2, tw::ProgramTypeRow, 1); // oscillator pair 2 only
    module->Module().Process(pair2);
    TWindowProbe w(Open());
    WaitForDetection();
    EXPECT_EQ(Pages(), PagesOfRows()) << "at the start";

    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    for (int i = 0; i < 3; ++i) {
        Deliver();
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(w.Transfer().TransferRunning());
    EXPECT_EQ(Pages(), PagesOfRows()) << "after the download";

    Select(4);
    ASSERT_EQ(Pages(), (tw::TOscillatorPages{false, true}));
    SpinEdit_MutateAmount()->setValue(100);
    ButtonMutate()->click();
    EXPECT_EQ(Pages(), PagesOfRows()) << "after the Mutate";
    // The mutated program type plays both pairs, whatever the Mutate drew for it.
    w.LiveEditing().SliderOf(tw::ProgramTypeRow)->SetPosition(3);
    const tw::TOscillatorPages edited = Pages();
    ASSERT_EQ(edited, (tw::TOscillatorPages{true, true}));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ButtonCompare()->click();
        ASSERT_TRUE(w.SoundDesign().Comparing());
        EXPECT_EQ(Pages(), (tw::TOscillatorPages{false, true})) << "as patch 4 is shown";
        ButtonCompare()->click();
        EXPECT_EQ(Pages(), edited);
        EXPECT_EQ(Pages(), PagesOfRows());
    }
}

} // namespace
