// Writing RAM presets of the virtual module from the window: the edited sound into a preset,
// the current patch into another preset, a ROM patch into a RAM preset.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QModelIndex>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <atomic>

#include "app/widgets/myecslider.h"
#include "app/widgets/romgrid.h"
#include "params/parameters.h"
#include "params/valuenames.h"
#include "synth/presetwriting.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "windowfixture.h"

#include "app/parts/writeguard.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

Bytes Text(const std::string &sysexText) {
    Bytes b;
    tw::SysExTextToStream(sysexText, b);
    return b;
}

Messages ProgramSelection(int patch) {
    Messages m;
    for (const Bytes &b : tw::BankAndProgramChangeBytes(0, static_cast<uint8_t>(patch)))
        m.push_back(b);
    return m;
}

Messages SysExOnly(const Messages &sent) {
    Messages out;
    for (const Bytes &m : sent)
        if (!m.empty() && m[0] == 0xF0)
            out.push_back(m);
    return out;
}

class PresetWritingTest : public WindowTest {
  protected:
    TWindowProbe OpenOnModule() {
        AttachModule(0);
        TWindowProbe w(Open());
        EndDetection();
        service->SetRecording(true);
        service->ClearSent();
        dialogs.Clear();
        return w;
    }

    // The port detection of the start-up ends by its timeout where no module answers, and
    // with the timeout's event where one does: both as they would after a moment.
    void EndDetection() {
        settle();
        if (TimerTimeout()->Enabled())
            emit TimerTimeout()->Timer();
    }

    void settle() {
        if (module)
            module->WaitIdle();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    Messages ToModule() const { return service->Sent(module->OutputIndex()); }

    // Behind the silent ports: the first request for `preset` (the backup's fetch before a write)
    // is answered with a dump of it, and nothing else.
    void AnswerTheBackupOnly(int in, int out, int preset) {
        service->SetOutputPeer(out, [this, in, preset](const Bytes &m) {
            if (m == PresetRequest(preset) && !backupAnswered.exchange(true)) {
                Bytes held = tw::GeneratedPatch(0, 40);
                held[8] = static_cast<uint8_t>(preset);
                service->FeedInput(in, held);
            }
        });
    }

    // The virtual module loses the request that follows a store command (the ROM copy's fetch
    // of what it stored), and takes everything else.
    void LoseTheRequestAfterAStore() {
        service->SetOutputPeer(module->OutputIndex(), [this](const Bytes &m) {
            if (m == Text(tw::SYSEXstr_SaveEditBuffer("0209", 0)))
                loseNextRequest = true;
            else if (m.size() == 10 && m[7] == 0x01 && loseNextRequest.exchange(false))
                return;
            module->Module().Receive(m.data(), m.size());
        });
    }

    // The milliseconds of the pauses of one kind since the pauses were last cleared.
    int PausedMs(tw::PauseKind kind) const {
        int ms = 0;
        for (const auto &[k, n] : pauses)
            ms += k == kind ? n : 0;
        return ms;
    }

    std::atomic<bool> backupAnswered{false};
    std::atomic<bool> loseNextRequest{false};
};

const QString kNoPatchReceived = QStringLiteral(
    "Error:  no Patch Data received from PEAVEY Spectrum Synth \n\nPlease check Your "
    "MIDI connection !");

TEST_F(PresetWritingTest, EditedSoundIsStoredIntoPreset63) {
    TWindowProbe w(OpenOnModule());
    w.LiveEditing().TrackBar_SendSysEx(0, 20,
                                       5); // the user moves a slider: the module's sound is edited
    settle();
    ASSERT_TRUE(module->Module().EditBufferEdited());
    const Bytes edited = module->Module().EditBufferDump();
    service->ClearSent();

    ButtonSaveSoundToPresetNr()->setEnabled(true); // as the edit enables it
    ASSERT_EQ(w.Find<QSpinBox>("SpinEdit_EditBuffer")->value(), 63);
    QTest::mouseClick(ButtonSaveSoundToPresetNr(), Qt::LeftButton);
    settle();

    // The backup of preset 63 and the edited sound are fetched first; the store is read back.
    Messages expected = {PresetRequest(63), Text(tw::SYSEXstr_DumpRequest_EditBuffer("0209", 0))};
    for (const Bytes &b : ProgramSelection(63))
        expected.push_back(b);
    expected.push_back({0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x07, 0x00, 0xF7});
    expected.push_back(PresetRequest(63));
    EXPECT_EQ(ToModule(), expected);
    Bytes stored = module->Module().PatchDump(63);
    EXPECT_EQ(tw::ParameterValue(stored, 20), 5);
    stored[8] = edited[8];
    EXPECT_EQ(stored, edited);
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_EQ(w.State().SXMem->Slot(63), module->Module().PatchDump(63)); // the read-back
    std::string name;
    w.State().SXMem->GetPatchName(63, name);
    EXPECT_EQ(TreeViewPatches()->topLevelItem(63)->text(0),
              QString::fromStdString(tw::SinglePatchNodeText(63, name)))
        << "the node shows what the slot now holds";
    EXPECT_TRUE(MemoDataOutputLog()->toPlainText().contains(QStringLiteral("Preset 63 verified")));
    // The verdict where the user looks.
    EXPECT_EQ(EditMidiMonIn()->text(), QStringLiteral("Preset 63 written and verified"));
    EXPECT_TRUE(EditMidiMonIn()->isVisible());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
}

// "Save edited Sound to RAM Preset No. .." stores the module's edit buffer: with nothing
// edited it would write the preset over with the unchanged sound. It follows the edit, and
// no transfer's end enables it by itself.
TEST_F(PresetWritingTest, SaveEditedSoundIsEnabledOnlyByAnEdit) {
    TWindowProbe w(OpenOnModule());
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled()) << "after the detection";

    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    for (int i = 0; i < 4 && w.Transfer().SysExExpected() != tw::SYSEX_msg_NONE; ++i)
        settle();
    ASSERT_TRUE(w.State().SXMem->HasDump(63));
    ASSERT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled()) << "after the download";

    w.State().SXMem->ClearSlot(5);
    TreeViewPatches()->setCurrentItem(TreeViewPatches()->topLevelItem(5));
    ASSERT_TRUE(w.State().SXMem->HasDump(5));
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled()) << "after the fetch";

    QTest::mouseClick(ButtonSysExDumpRequestSinglePatch(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled()) << "after the single request";

    TMyECSlider *slider = w.LiveEditing().ParameterControls()[1].Slider;
    slider->SetPosition(slider->Value() == 5 ? 6 : 5);
    EXPECT_TRUE(ButtonSaveSoundToPresetNr()->isEnabled()) << "after an edit";
    // An edit is still an edit after a transfer that does not touch the edit buffer.
    w.Transfer().BeginTransfer(1000);
    emit TimerTimeout()->Timer();
    EXPECT_TRUE(ButtonSaveSoundToPresetNr()->isEnabled());
}

TEST_F(PresetWritingTest, Patch5IsSentToPreset12) {
    TWindowProbe w(OpenOnModule());
    Bytes patch5 = tw::GeneratedPatch(0, 150); // a sound the module does not hold in RAM yet
    patch5[8] = 5;
    w.State().SXMem->FillSlot(5, patch5);
    w.State().CurrentPatchNr = 5;
    w.Transfer().EndTransfer();
    ASSERT_TRUE(ButtonSendRAMpatchToPresetNr()->isEnabled());
    w.Find<QSpinBox>("SpinEdit_TargetPatchNumber")->setValue(12);
    QTest::mouseClick(ButtonSendRAMpatchToPresetNr(), Qt::LeftButton);
    settle();

    Bytes as12 = patch5;
    as12[8] = 0x0C;
    EXPECT_EQ(ToModule(), (Messages{PresetRequest(12), as12, PresetRequest(12)}));
    EXPECT_EQ(module->Module().PatchDump(12), as12);
    EXPECT_EQ(w.State().SXMem->Slot(12), as12);
    EXPECT_EQ(w.State().SXMem->Slot(5), patch5);
    EXPECT_EQ(TreeViewPatches()->topLevelItem(12)->text(0), QStringLiteral("Patch 12"));
    EXPECT_TRUE(dialogs.Messages.isEmpty());

    // Without a patch in the current slot nothing is sent and nothing changes.
    service->ClearSent();
    w.State().CurrentPatchNr = 6;
    w.PresetWriting().ButtonSendRAMpatchToPresetNrClick();
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(QStringLiteral("ERROR:\n\nplease first load")));
    EXPECT_TRUE(ToModule().empty());
    EXPECT_EQ(w.State().SXMem->Slot(12), as12);
}

TEST_F(PresetWritingTest, Rom100IsCopiedNamedIntoRam7) {
    TWindowProbe w(OpenOnModule());
    const std::string name = tw::RomPatchName(0, 100);
    ASSERT_FALSE(name.empty());
    Edit_CopyFromROM()->setText(QStringLiteral("100"));
    SpinEdit_CopyToRAM()->setValue(7);
    const Bytes rom100 = module->Module().PatchDump(100);
    pauses.clear();
    QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);
    settle(); // the named dump sent last reaches the module on the service's thread
    // No idle waits: the module's storing time after the store command and after the named
    // dump (with its cable time), and the wait for the reply ends with the reply.
    EXPECT_EQ(PausedMs(tw::PauseKind::UntilCancelled),
              tw::kModuleStoreMs + tw::AfterDumpSentMs(670));
    EXPECT_EQ(PausedMs(tw::PauseKind::Sleep), 0);
    EXPECT_LT(PausedMs(tw::PauseKind::ProcessEvents), tw::kRomCopyReplyWaitMs);

    EXPECT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(TreeViewPatches()->topLevelItem(7)->text(0),
              QStringLiteral("7 - ") + QString::fromStdString(name));
    ASSERT_TRUE(w.State().SXMem->HasDump(7));
    std::string stored;
    w.State().SXMem->GetPatchName(7, stored);
    EXPECT_EQ(stored, name);
    EXPECT_EQ(w.State().SXMem->Slot(7)[8], 7);
    // The module holds the named dump: the ROM sound with its one touched parameter.
    EXPECT_EQ(module->Module().PatchDump(7), w.State().SXMem->Slot(7));
    for (int row : {0, 1, 2, 4, 100, 273})
        EXPECT_EQ(tw::ParameterValue(w.State().SXMem->Slot(7), row),
                  tw::ParameterValue(rom100, row))
            << row;
    EXPECT_EQ(tw::ParameterValue(w.State().SXMem->Slot(7), 3), 0);

    Messages expected = {PresetRequest(7)}; // the backup's fetch
    for (const Bytes &b : ProgramSelection(100))
        expected.push_back(b);
    expected.push_back(Text(tw::SYSEXstr_ParameterChange("0209", 0, 3, 0)));
    for (const Bytes &b : ProgramSelection(7))
        expected.push_back(b);
    expected.push_back(Text(tw::SYSEXstr_SaveEditBuffer("0209", 0)));
    expected.push_back(Text(tw::SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, 7)));
    for (const Bytes &b : ProgramSelection(7))
        expected.push_back(b); // the copied preset is selected
    expected.push_back(w.State().SXMem->Slot(7));
    expected.push_back(PresetRequest(7)); // the read-back
    EXPECT_EQ(ToModule(), expected);

    EXPECT_EQ(w.State().CurrentPatchNr, 7);
    EXPECT_EQ(StaticTextPatchNumber()->text(), QStringLiteral("7"));
    EXPECT_EQ(EditRAMnumber()->text(), QStringLiteral("7"));
    EXPECT_EQ(EditMidiMonIn()->text(), QStringLiteral("Preset 7 written and verified"));
    EXPECT_TRUE(EditMidiMonIn()->isVisible()) << "the progress bar is gone";
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_FALSE(w.State().PatchEdited);
    EXPECT_TRUE(ButtonCopyFromROMtoRAM()->isEnabled());
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
    EXPECT_FALSE(w.Transfer().TransferRunning());
}

TEST_F(PresetWritingTest, ASecondOutputGetsOnlyItsOwnPassOfTheRomCopy) {
    service->AddOutputPort("Out B"); // output 0: no module behind it
    TWindowProbe w(OpenOnModule());
    tw::MidiOutput().OpenPort(0);
    const Bytes before = tw::GeneratedPatch(0, 200);
    w.State().SXMem->FillSlot(7, before);
    Edit_CopyFromROM()->setText(QStringLiteral("100"));
    SpinEdit_CopyToRAM()->setValue(7);
    QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);

    EXPECT_TRUE(dialogs.Messages.isEmpty());
    // One parameter change, one store command and one request each; the module's pass sends
    // nothing to the other output. The backup's fetch and the read-back go to every output.
    const Messages own = {PresetRequest(7), Text(tw::SYSEXstr_ParameterChange("0209", 0, 3, 0)),
                          Text(tw::SYSEXstr_SaveEditBuffer("0209", 0)), PresetRequest(7),
                          PresetRequest(7)};
    EXPECT_EQ(SysExOnly(service->Sent(0)), own);
    Messages toModule = SysExOnly(ToModule());
    ASSERT_EQ(toModule.size(), 6u);
    toModule.erase(toModule.begin() + 4); // the named dump sent back
    EXPECT_EQ(toModule, own);
    std::string stored;
    w.State().SXMem->GetPatchName(7, stored);
    EXPECT_EQ(stored, tw::RomPatchName(0, 100));
}

// The module answers the backup's fetch of the target, but its copy never comes back.
TEST_F(PresetWritingTest, RomCopyWithoutAReplyKeepsTheSlotAndSaysSoOnce) {
    const int in = service->AddInputPort("In A");
    const int out = service->AddOutputPort("Out A");
    TWindowProbe w(Open());
    EndDetection();
    tw::MidiOutput().OpenPort(out);
    AnswerTheBackupOnly(in, out, 7);
    dialogs.Clear();
    const Bytes before = tw::GeneratedPatch(0, 7);
    w.State().SXMem->FillSlot(7, before);
    Edit_CopyFromROM()->setText(QStringLiteral("100"));
    SpinEdit_CopyToRAM()->setValue(7);
    pauses.clear();
    QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);

    // The backup's fetch ends with its answer; the wait for the copy's reply runs out.
    EXPECT_GE(PausedMs(tw::PauseKind::ProcessEvents), tw::kRomCopyReplyWaitMs);
    EXPECT_LT(PausedMs(tw::PauseKind::ProcessEvents), kWriteGuardWaitMs + tw::kRomCopyReplyWaitMs);
    EXPECT_EQ(w.State().SXMem->Slot(7), before);
    EXPECT_EQ(dialogs.Messages, QStringList{kNoPatchReceived});
    EXPECT_TRUE(ButtonCopyFromROMtoRAM()->isEnabled());
    EXPECT_FALSE(w.Transfer().TransferRunning());
}

// A copy that brings nothing back has left the module on the target preset, with the ROM sound
// in its edit buffer. It is sent back to the program it was on before the copy, the patch chosen
// in the tree or the ROM patch chosen on the ROM page, and the output log says so.
TEST_F(PresetWritingTest, AFailedRomCopySendsTheModuleBackToTheProgramItWasOn) {
    TWindowProbe w(OpenOnModule());
    TreeViewPatches()->setCurrentItem(TreeViewPatches()->topLevelItem(3));
    settle();
    ASSERT_EQ(module->Module().SelectedProgram(), 3);
    Edit_CopyFromROM()->setText(QStringLiteral("100"));
    SpinEdit_CopyToRAM()->setValue(7);
    LoseTheRequestAfterAStore();
    const QString backLine = QStringLiteral("ROM copy into preset 7 failed on %1: the module is "
                                            "back on program %2")
                                 .arg(QString::fromLatin1(tw::kVirtualModulePortName));

    for (int before : {3, 120}) {
        SCOPED_TRACE(before);
        if (before == 120) {
            // The ROM page's row 56 is ROM patch 120: choosing it plays it on the module.
            ShowPage(TabSheet_CopyFromROM());
            TRomGrid *grid = DBGridROMpatches();
            const QModelIndex cell = grid->Model()->index(120 - tw::kFirstRomPatch, 1);
            grid->scrollTo(cell);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(cell).center());
            settle();
            ASSERT_EQ(module->Module().SelectedProgram(), 120);
            Edit_CopyFromROM()->setText(QStringLiteral("100"));
        }
        service->ClearSent();
        dialogs.Clear();
        QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);
        settle();

        EXPECT_EQ(dialogs.Messages, QStringList{kNoPatchReceived});
        EXPECT_EQ(module->Module().SelectedProgram(), before);
        const Messages sent = ToModule();
        const Messages back = ProgramSelection(before);
        ASSERT_GE(sent.size(), back.size());
        EXPECT_EQ(Messages(sent.end() - static_cast<std::ptrdiff_t>(back.size()), sent.end()), back)
            << "the selection of the program before is the last thing sent";
        EXPECT_EQ(Lines(MemoDataOutputLog()).back(), backLine.arg(before));
        EXPECT_FALSE(w.Transfer().TransferRunning());
    }
}

// The copy makes its target current to receive its dump. When nothing comes, the patch the
// editor works on is again the one the user chose in the tree, so that the next send, .syx
// load or rename goes to that patch; the copy's target stays set for another try.
TEST_F(PresetWritingTest, RomCopyWithoutAReplyLeavesThePatchTheUserChoseCurrent) {
    const int in = service->AddInputPort("In A");
    const int out = service->AddOutputPort("Out A");
    TWindowProbe w(Open());
    EndDetection();
    tw::MidiOutput().OpenPort(out);
    AnswerTheBackupOnly(in, out, 7); // and nothing more
    const Bytes patch3 = tw::GeneratedPatch(0, 3);
    w.State().SXMem->FillSlot(3, patch3);
    TreeViewPatches()->setCurrentItem(TreeViewPatches()->topLevelItem(3));
    ASSERT_EQ(w.State().CurrentPatchNr, 3);
    Edit_CopyFromROM()->setText(QStringLiteral("100"));
    SpinEdit_CopyToRAM()->setValue(7);
    dialogs.Clear();
    QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);
    ASSERT_EQ(dialogs.Messages.size(), 1);

    EXPECT_EQ(w.State().CurrentPatchNr, 3);
    EXPECT_EQ(TreeViewPatches()->currentItem(), TreeViewPatches()->topLevelItem(3));
    EXPECT_EQ(EditRAMnumber()->text(), QStringLiteral("3"));
    EXPECT_EQ(SpinEdit_CopyToRAM()->value(), 7);
    EXPECT_TRUE(ButtonSendRAMpatchToPresetNr()->isEnabled()) << "slot 3 holds a patch";
    w.Find<QSpinBox>("SpinEdit_TargetPatchNumber")->setValue(12);
    QTest::mouseClick(ButtonSendRAMpatchToPresetNr(), Qt::LeftButton);
    Bytes as12 = patch3;
    as12[8] = 12;
    EXPECT_EQ(w.State().SXMem->Slot(12), as12);

    // The copy's fetch of preset 7 ran out of time: its answer, coming while patch 8 is being
    // fetched, is not stored as patch 8.
    service->FeedInput(in, tw::GeneratedPatch(0, 7));
    TreeViewPatches()->setCurrentItem(TreeViewPatches()->topLevelItem(8));
    EXPECT_TRUE(w.State().SXMem->Slot(8).empty());
    EXPECT_TRUE(w.State().SXMem->Slot(7).empty());
    EXPECT_EQ(TreeViewPatches()->topLevelItem(8)->text(0), QStringLiteral("8 - still empty"));
}

TEST_F(PresetWritingTest, RomCopyOfNoRomPatchNumberSendsNothing) {
    service->AddInputPort("In A");
    service->AddOutputPort("Out A");
    TWindowProbe w(Open());
    EndDetection();
    tw::MidiOutput().OpenPort(0);
    service->SetRecording(true);
    for (const char *text : {"000", "", "63", "256"}) {
        dialogs.Clear();
        Edit_CopyFromROM()->setText(QString::fromLatin1(text));
        w.PresetWriting().ButtonCopyFromROMtoRAMClick();
        EXPECT_EQ(dialogs.Messages.size(), 1) << text;
        EXPECT_TRUE(service->Sent(0).empty()) << text;
        EXPECT_TRUE(ButtonCopyFromROMtoRAM()->isEnabled()) << text;
    }
}

TEST_F(PresetWritingTest, NoneOfTheThreeStartsInsideARunningDownload) {
    service->AddInputPort("In A");
    service->AddOutputPort("Out A"); // nothing answers: the download keeps waiting
    TWindowProbe w(Open());
    EndDetection();
    tw::MidiOutput().OpenPort(0);
    Bytes patch = tw::GeneratedPatch(0, 5);
    w.State().SXMem->FillSlot(5, patch);
    w.State().CurrentPatchNr = 5;
    Edit_CopyFromROM()->setText(QStringLiteral("100"));
    w.Transfer().ButtonLoadAllPatchesClick();
    service->SetRecording(true);
    dialogs.Clear();

    w.PresetWriting().ButtonSaveSoundToPresetNrClick();
    w.PresetWriting().ButtonSendRAMpatchToPresetNrClick();
    w.PresetWriting().ButtonCopyFromROMtoRAMClick();

    EXPECT_TRUE(service->Sent(0).empty());
    EXPECT_EQ(w.Transfer().SysExExpected(),
              tw::SYSEX_msg_ALL_RAM_PATCHES); // the download still waits for its dumps
    EXPECT_FALSE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_TRUE(w.Transfer().TransferRunning());
}

TEST_F(PresetWritingTest, RomCopyWithoutAnyInputPortShowsTheMidiSettings) {
    service->AddOutputPort("Out A");
    service->SetRecording(true);
    TWindowProbe w(Open());
    EndDetection();
    service->ClearSent();
    dialogs.Clear();
    w.PresetWriting().ButtonCopyFromROMtoRAMClick();

    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(dialogs.Messages[0].startsWith(
        QStringLiteral("SORRY !!!  The program cannot find any MIDI Input Devices connected to "
                       "Your computer !\n\n")));
    EXPECT_EQ(ExtendedNotebookMain()->currentWidget(), w.Find<QWidget>("TabSheetSettings"));
    EXPECT_TRUE(service->Sent(0).empty());
    EXPECT_TRUE(ButtonCopyFromROMtoRAM()->isEnabled());
}

} // namespace
