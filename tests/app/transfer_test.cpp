// Moving patches between the module and the window: the download of all RAM patches, the
// fetch of a patch selected in the tree, the single requests and the receipt of whatever
// arrives, against the virtual module (or ports that answer as a test makes them).

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <utility>

#include "app/parts/sounddesign.h"
#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/widgets/myecslider.h"
#include "app/widgets/romgrid.h"
#include "app/widgets/shellviews.h"
#include "midi/memorystream.h"
#include "midi/rtmidiservice.h"
#include "params/parameters.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "synth/transferprogress.h"
#include "windowfixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

Bytes FromText(const std::string &sysexText) {
    Bytes b;
    tw::SysExTextToStream(sysexText, b);
    return b;
}

Messages ProgramSelection(uint8_t channel, int patch) {
    Messages m;
    for (const Bytes &b : tw::BankAndProgramChangeBytes(channel, static_cast<uint8_t>(patch)))
        m.push_back(b);
    return m;
}

Messages Concat(Messages a, const Messages &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TransferTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A wait lets the module and the ports deliver everything sent so far, then handles the
        // events: the module answers in order, so the waits need no time.
        tw::SetPauseHandler([this](tw::PauseKind kind, int ms) {
            pauses.emplace_back(kind, ms);
            if (kind != tw::PauseKind::ProcessEvents)
                return;
            Deliver();
            QCoreApplication::processEvents();
            if (duringWait)
                duringWait();
        });
    }

    void Settle() {
        for (int i = 0; i < 3; ++i) {
            Deliver();
            QCoreApplication::processEvents();
        }
    }

    TMainForm &OpenOnModule() {
        AttachModule(0);
        TMainForm &w = Open();
        Settle();
        service->SetRecording(true);
        service->ClearSent();
        dialogs.Clear();
        pauses.clear();
        return w;
    }

    // A pair of ports with nothing behind them: what the program sends there goes nowhere, and
    // the test feeds the input. The detection at the first show runs out; the test ends it.
    TMainForm &OpenOnSilentPorts() {
        silentIn = service->AddInputPort("Silent In");
        silentOut = service->AddOutputPort("Silent Out");
        TMainForm &w = Open();
        emit w.Timers().TimerTimeout->Timer();
        Settle();
        service->SetRecording(true);
        service->ClearSent();
        dialogs.Clear();
        pauses.clear();
        return w;
    }

    void Feed(int input, const Bytes &message) {
        service->FeedInput(input, message);
        Settle();
    }

    Messages ToModule() const { return service->Sent(module->OutputIndex()); }

    void Select(TMainForm &w, int node) {
        w.FilePage().TreeViewPatches->setCurrentItem(
            w.FilePage().TreeViewPatches->topLevelItem(node));
    }
    QString NodeText(TMainForm &w, int node) {
        return w.FilePage().TreeViewPatches->topLevelItem(node)->text(0);
    }

    int WaitedMs() const {
        int sum = 0;
        for (const auto &[kind, ms] : pauses)
            if (kind == tw::PauseKind::ProcessEvents)
                sum += ms;
        return sum;
    }

    std::function<void()> duringWait;
    int silentIn = -1;
    int silentOut = -1;
};

Bytes NamedDump(int patch, const std::string &name) {
    tw::TSysExMemory store(1);
    Bytes dump = tw::GeneratedPatch(0, patch);
    store.FillSlot(0, dump);
    EXPECT_EQ(store.SetPatchName(0, name), tw::PATCHNAME_OK);
    return store.Slot(0);
}

TEST_F(TransferTest, FullDownloadFillsEverySlotAndShowsEveryNode) {
    AttachModule(0);
    module->Module().Process(NamedDump(3, "Glass Bells"));
    TMainForm &w = Open();
    Settle();
    service->SetRecording(true);
    service->ClearSent();

    QTest::mouseClick(w.FilePage().ButtonLoadAllPatches, Qt::LeftButton);
    EXPECT_FALSE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    EXPECT_TRUE(w.Timers().TimerTimeout->Enabled());
    EXPECT_EQ(w.Timers().TimerTimeout->Interval(), 14720);
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_ALL_RAM_PATCHES);
    EXPECT_EQ(w.BottomStrip().EditMidiMonOut->text(),
              QStringLiteral("SysEx SYSEXstr_DumpRequest_All_64_RAMpatches"));

    ASSERT_TRUE(Pump([&] { return w.Transfer().SysExExpected() == tw::SYSEX_msg_NONE; }));
    // The selection moves of the download start no fetch: the one request is all the module got.
    EXPECT_EQ(ToModule(), Messages{FromText("F000001B020900017FF7")});
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), module->Module().PatchDump(n))
            << n;
        EXPECT_EQ(NodeText(w, n), n == 3 ? QStringLiteral("3 - Glass Bells")
                                         : QString::number(n) + QStringLiteral(" - loaded"));
    }
    // No patch was shown in the rows before: none is highlighted after (see
    // ADownloadLeavesTheTreeHighlightingThePatchTheRowsShowOrNone).
    EXPECT_EQ(w.FilePage().TreeViewPatches->currentItem(), nullptr);
    EXPECT_TRUE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    EXPECT_TRUE(w.FilePage().TreeViewPatches->isEnabled());
    EXPECT_TRUE(
        w.BottomStrip().EditMidiMonIn->text().startsWith(QStringLiteral("SYSEX received at ")));
    EXPECT_TRUE(Lines(w.DebugPage().MemoDataInputLog).isEmpty());

    // The timeout comes later all the same and changes nothing visible.
    emit w.Timers().TimerTimeout->Timer();
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_EQ(NodeText(w, 63), QStringLiteral("63 - loaded"));
    EXPECT_TRUE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    EXPECT_FALSE(w.Timers().TimerTimeout->Enabled());
}

// After a download the tree and the rows agree: the tree highlights the patch the rows show,
// or none when they show none; then Compare and Mutate have nothing to work on. Nothing is
// selected or shown on the module for it.
TEST_F(TransferTest, ADownloadLeavesTheTreeHighlightingThePatchTheRowsShowOrNone) {
    TMainForm &w = OpenOnModule();
    TSoundDesignControls &tools = w.SoundDesignControls();
    const Messages bankRequest{FromText("F000001B020900017FF7")};
    auto download = [&] {
        service->ClearSent();
        QTest::mouseClick(w.FilePage().ButtonLoadAllPatches, Qt::LeftButton);
        ASSERT_TRUE(Pump([&] { return !w.Transfer().TransferRunning(); }));
    };
    auto move = [&](int row, int value) {
        w.LiveEditing().SliderOf(row)->SetPosition(value);
        Settle();
    };
    EXPECT_FALSE(tools.ButtonMutate->isEnabled()) << "the rows show no patch yet";

    download();
    EXPECT_EQ(ToModule(), bankRequest);
    EXPECT_EQ(w.FilePage().TreeViewPatches->currentItem(), nullptr);
    EXPECT_TRUE(w.FilePage().TreeViewPatches->selectedItems().isEmpty());
    EXPECT_EQ(w.State().ShownPatchNr, -1);
    EXPECT_FALSE(tools.ButtonMutate->isEnabled());
    tools.ButtonMutate->click();
    EXPECT_FALSE(w.SoundDesign().History().CanUndo());
    move(1, 20); // an edit of rows that show no patch has nothing to compare with
    EXPECT_TRUE(w.State().PatchEdited);
    EXPECT_FALSE(tools.ButtonCompare->isEnabled());

    // Patch 5 shown and edited: the download keeps it highlighted, the rows as they are.
    Select(w, 5);
    ASSERT_EQ(w.State().ShownPatchNr, 5);
    EXPECT_TRUE(tools.ButtonMutate->isEnabled());
    move(1, 30);
    const Bytes edited = w.SoundDesign().EditedSound();
    download();
    EXPECT_EQ(ToModule(), bankRequest);
    EXPECT_EQ(w.FilePage().TreeViewPatches->currentItem(),
              w.FilePage().TreeViewPatches->topLevelItem(5));
    EXPECT_TRUE(w.FilePage().TreeViewPatches->topLevelItem(5)->isSelected());
    EXPECT_EQ(w.SoundDesign().EditedSound(), edited);
    EXPECT_TRUE(tools.ButtonMutate->isEnabled());
    // Compare plays the patch 5 the download brought.
    move(2, 3);
    ASSERT_TRUE(tools.ButtonCompare->isEnabled());
    service->ClearSent();
    tools.ButtonCompare->click();
    EXPECT_EQ(w.LiveEditing().SliderOf(1)->Value(),
              tw::SliderValueInDump(module->Module().PatchDump(5), 1, 0));
    tools.ButtonCompare->click();
}

// The module stops after 10 dumps. The timeout counts from the last dump, and when it runs
// out the download is over: a dump that comes later is unexpected and touches neither the store
// nor the tree (a move of the tree would select a patch on the module in the middle of its
// bank dump), and one that comes while the user fetches another patch is not stored as that.
// The window was kept busy while the module went on sending: the timer runs out with dumps
// handed over but not yet received. Those are received first, and the download goes on.
TEST_F(TransferTest, ATimeoutThatFindsDumpsWaitingLetsTheDownloadGoOn) {
    TMainForm &w = OpenOnSilentPorts();
    QTest::mouseClick(w.FilePage().ButtonLoadAllPatches, Qt::LeftButton);
    for (int n = 0; n < 10; ++n)
        service->FeedInput(silentIn, tw::GeneratedPatch(0, n));
    service->WaitIdle(); // handed over to the window, which has not taken them yet
    emit w.Timers().TimerTimeout->Timer();
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_ALL_RAM_PATCHES);
    EXPECT_FALSE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    EXPECT_TRUE(w.Timers().TimerTimeout->Enabled());
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), tw::GeneratedPatch(0, n)) << n;

    for (int n = 10; n < 64; ++n)
        service->FeedInput(silentIn, tw::GeneratedPatch(0, n));
    Settle();
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), tw::GeneratedPatch(0, n)) << n;
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_TRUE(w.FilePage().ButtonLoadAllPatches->isEnabled());
}

TEST_F(TransferTest, PartialDownloadEndsBySilenceAndItsLateDumpsAreStoredNowhere) {
    TMainForm &w = OpenOnSilentPorts();
    QTest::mouseClick(w.FilePage().ButtonLoadAllPatches, Qt::LeftButton);
    EXPECT_EQ(service->Sent(silentOut), Messages{FromText("F000001B020900017FF7")});
    EXPECT_EQ(w.Timers().TimerTimeout->Interval(), 14720) << "until the first dump";

    for (int n = 0; n < 10; ++n)
        service->FeedInput(silentIn, tw::GeneratedPatch(0, n));
    service->FeedInput(silentIn, tw::GeneratedPatch(0, 64));    // a ROM number: no slot
    service->FeedInput(silentIn, FromText("F000001B020900F7")); // no byte 8 at all
    Settle();

    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)).size(),
                  n < 10 ? tw::DumpSize : 0u)
            << n;
        EXPECT_EQ(NodeText(w, n), QString::number(n) + (n < 10 ? QStringLiteral(" - loaded")
                                                               : QStringLiteral(" - empty")));
    }
    QStringList log = Lines(w.DebugPage().MemoDataInputLog);
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("64")));
    EXPECT_EQ(log[1],
              QStringLiteral("--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =0)"));
    EXPECT_EQ(w.FilePage().TreeViewPatches->currentItem(),
              w.FilePage().TreeViewPatches->topLevelItem(9));
    EXPECT_FALSE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    EXPECT_TRUE(w.Timers().TimerTimeout->Enabled());
    EXPECT_EQ(w.Timers().TimerTimeout->Interval(), 1000) << "from the last dump";

    emit w.Timers().TimerTimeout->Timer();
    EXPECT_TRUE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    // No patch is shown in the rows, so the download's highlight goes.
    EXPECT_EQ(w.FilePage().TreeViewPatches->currentItem(), nullptr);
    service->ClearSent();
    Feed(silentIn, tw::GeneratedPatch(0, 10));
    EXPECT_TRUE(w.State().SXMem->Slot(10).empty());
    EXPECT_EQ(NodeText(w, 10), QStringLiteral("10 - empty"));
    EXPECT_EQ(w.FilePage().TreeViewPatches->currentItem(), nullptr);
    EXPECT_TRUE(service->Sent(silentOut).empty()) << "no patch was selected on the module";
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_UNKNOWN_UNEXPECTED);
    EXPECT_EQ(Lines(w.DebugPage().MemoDataInputLog).size(), 3);

    // The user fetches patch 30; the module's dump of patch 11 comes meanwhile.
    int waits = 0;
    duringWait = [&] {
        if (++waits == 1)
            service->FeedInput(silentIn, tw::GeneratedPatch(0, 11));
    };
    Select(w, 30);
    duringWait = nullptr;
    EXPECT_TRUE(w.State().SXMem->Slot(30).empty());
    EXPECT_TRUE(w.State().SXMem->Slot(11).empty());
    EXPECT_EQ(NodeText(w, 30), QStringLiteral("30 - still empty"));
    EXPECT_EQ(Lines(w.DebugPage().MemoDataInputLog).back(),
              QString::fromStdString(tw::LateAnswerLogLine(11)));
}

// At cable speed, as a musician does it: Escape in the middle of the download, then "Load
// missing patches" at once. The module goes on with its bank for seconds; the window waits
// until it has fallen silent, each dump filling its slot, and then has nothing left to ask
// for. On the way the progress text and the tree name the same patch, the last one stored.
TEST_F(TransferTest, AtCableSpeedTheRestOfACancelledBankFillsItsSlotsBeforeLoadMissingAsks) {
    tw::VirtualModuleOptions options;
    options.cableSpeed = true;
    module = std::make_unique<tw::AttachedVirtualModule>(service, options);
    TMainForm &w = Open();
    Settle(); // the detection's answer, at cable speed
    ASSERT_FALSE(w.Transfer().TransferRunning());
    service->SetRecording(true);
    service->ClearSent();
    // From here on the waits take their time, as on the cable.
    tw::SetPauseHandler([this](tw::PauseKind kind, int ms) {
        pauses.emplace_back(kind, ms);
        if (kind == tw::PauseKind::Sleep) {
            QThread::msleep(static_cast<unsigned long>(ms));
            return;
        }
        QDeadlineTimer deadline(ms);
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        } while (!deadline.hasExpired());
        QCoreApplication::processEvents();
    });
    QTreeWidget *tree = w.FilePage().TreeViewPatches;
    auto filled = [&] {
        return 64 - static_cast<int>(tw::MissingPatches(*w.State().SXMem).size());
    };

    QTest::mouseClick(w.FilePage().ButtonLoadAllPatches, Qt::LeftButton);
    QDeadlineTimer stuck(kStuckMs);
    int seen = 0;
    while (filled() < 13 && !stuck.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
        if (filled() == seen)
            continue;
        seen = filled();
        const int highlighted = tree->indexOfTopLevelItem(tree->currentItem());
        EXPECT_TRUE(w.BottomStrip().ProgressTransfer->text().startsWith(
            QStringLiteral("Patch %1 loaded, ").arg(highlighted)))
            << w.BottomStrip().ProgressTransfer->text().toStdString() << " / node " << highlighted;
        EXPECT_EQ(tree->currentItem()->text(0),
                  QString::number(highlighted) + QStringLiteral(" - loaded"));
    }
    ASSERT_GE(filled(), 13);
    QTest::mouseClick(w.BottomStrip().ButtonCancelTransfer, Qt::LeftButton);
    ASSERT_FALSE(w.Transfer().TransferRunning());
    ASSERT_LT(filled(), 64) << "the module was still sending";

    pauses.clear();
    QTest::mouseClick(w.FilePage().ButtonLoadMissingPatches, Qt::LeftButton);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), module->Module().PatchDump(n))
            << n;
    EXPECT_EQ(ToModule(), Messages{FromText("F000001B020900017FF7")}) << "nothing else asked";
    EXPECT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w.FilePage().ButtonLoadMissingPatches->isEnabled());
    // The window waited through the wait helper, in short slices.
    ASSERT_FALSE(pauses.empty());
    for (const auto &[kind, ms] : pauses)
        EXPECT_TRUE(kind == tw::PauseKind::ProcessEvents && ms <= 10) << ms;
}

TEST_F(TransferTest, SelectingAnEmptyNodeFetchesThePatchAndANodeWithDataOnlySelectsIt) {
    TMainForm &w = OpenOnModule();
    Select(w, 5);

    EXPECT_EQ(ToModule(), Concat(ProgramSelection(0, 5), {FromText("F000001B0209000105F7")}));
    EXPECT_EQ(w.State().SXMem->Slot(5), module->Module().PatchDump(5));
    EXPECT_EQ(NodeText(w, 5), QStringLiteral("5 - loaded"));
    EXPECT_EQ(w.State().CurrentPatchNr, 5);
    EXPECT_EQ(w.RomPage().SpinEdit_CopyToRAM->value(), 5);
    EXPECT_EQ(w.TopStrip().EditRAMnumber->text(), QStringLiteral("5"));
    EXPECT_EQ(w.RomPage().StaticTextPatchNumber->text(), QStringLiteral("5"));
    EXPECT_EQ(w.BottomStrip().EditMidiMonOut->text(), QStringLiteral("Program-Change 5"));
    EXPECT_EQ(w.BottomStrip().EditMidiMonIn->text(),
              QStringLiteral("SYSEX_msg_SINGLE_PATCH received - ProgramNr: 5"));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_TRUE(w.FilePage().TreeViewPatches->isEnabled());
    EXPECT_TRUE(w.TopStrip().ButtonSendRAMpatchToPresetNr->isEnabled());
    EXPECT_EQ(w.Timers().TimerTimeout->Interval(), 900);
    EXPECT_LT(WaitedMs(), 750) << "the wait ends with the reply";

    // Back to a node whose slot holds data: the module only selects it.
    Select(w, 6);
    service->ClearSent();
    Select(w, 5);
    EXPECT_EQ(ToModule(), ProgramSelection(0, 5));
    EXPECT_EQ(w.State().CurrentPatchNr, 5);
}

TEST_F(TransferTest, NoReplyLeavesTheNodeStillEmptyAndALateReplyLandsInThePatchAskedFor) {
    TMainForm &w = OpenOnSilentPorts();
    const Bytes patch8 = tw::GeneratedPatch(0, 108);
    w.State().SXMem->FillSlot(8, patch8);

    Select(w, 5);
    EXPECT_EQ(service->Sent(silentOut),
              Concat(ProgramSelection(0, 5), {FromText("F000001B0209000105F7")}));
    EXPECT_EQ(NodeText(w, 5), QStringLiteral("5 - still empty"));
    EXPECT_EQ(WaitedMs(), 750);
    EXPECT_FALSE(w.FilePage().TreeViewPatches->isEnabled()) << "the timeout ends the transfer";
    EXPECT_TRUE(w.Timers().TimerTimeout->Enabled());
    emit w.Timers().TimerTimeout->Timer();
    EXPECT_TRUE(w.FilePage().TreeViewPatches->isEnabled());
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_SINGLE_PATCH);

    // The user moves on to patch 8; the module's answer for 5 comes only now.
    Select(w, 8);
    ASSERT_EQ(w.State().CurrentPatchNr, 8);
    Feed(silentIn, tw::GeneratedPatch(0, 5));
    EXPECT_EQ(w.State().SXMem->Slot(5), tw::GeneratedPatch(0, 5));
    EXPECT_EQ(w.State().SXMem->Slot(8), patch8);
    EXPECT_EQ(NodeText(w, 5), QStringLiteral("Patch 5"));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
}

// Patch 5 gets no answer in time; the user then fetches patch 8, and only now does patch 5's
// dump come. It is the late answer of the earlier request: dropped, and the wait for 8 goes on
// until its own answer comes.
TEST_F(TransferTest, ALateReplyIsNotStoredAsTheNextRequestedPatch) {
    TMainForm &w = OpenOnSilentPorts();
    Select(w, 5);
    emit w.Timers().TimerTimeout->Timer();
    ASSERT_EQ(NodeText(w, 5), QStringLiteral("5 - still empty"));

    int waits = 0;
    duringWait = [&] {
        ++waits;
        if (waits == 1)
            service->FeedInput(silentIn, tw::GeneratedPatch(0, 5));
        if (waits == 3)
            service->FeedInput(silentIn, tw::GeneratedPatch(0, 8));
    };
    Select(w, 8);
    duringWait = nullptr;
    EXPECT_EQ(w.State().SXMem->Slot(8), tw::GeneratedPatch(0, 8));
    EXPECT_EQ(NodeText(w, 8), QStringLiteral("8 - loaded"));
    EXPECT_TRUE(w.State().SXMem->Slot(5).empty());
    EXPECT_EQ(NodeText(w, 5), QStringLiteral("5 - still empty"));
    EXPECT_EQ(Lines(w.DebugPage().MemoDataInputLog),
              QStringList{QString::fromStdString(tw::LateAnswerLogLine(5))});
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_TRUE(w.FilePage().TreeViewPatches->isEnabled());

    // Asked for again, patch 5 is stored as itself.
    Select(w, 6);
    emit w.Timers().TimerTimeout->Timer();
    bool fed = false;
    duringWait = [&] {
        if (!std::exchange(fed, true))
            service->FeedInput(silentIn, tw::GeneratedPatch(0, 5));
    };
    Select(w, 5);
    duringWait = nullptr;
    EXPECT_EQ(w.State().SXMem->Slot(5), tw::GeneratedPatch(0, 5));
}

// The edit-buffer request ran out of time (its state stays), then something that looks like
// a dump arrives and its completion is posted; before it is handled the user selects an empty
// node. The old completion must neither store the last single patch received (patch 5) into
// a slot nor end the new fetch, whose answer lands in its own slot.
TEST_F(TransferTest, ACompletionOfAnEndedStepNeitherStoresNorEndsTheNextFetch) {
    TMainForm &w = OpenOnModule();
    Select(w, 5);
    ASSERT_TRUE(w.State().SXMem->HasDump(5));
    TTransferTestAccess::Expect(w.Transfer(), tw::SYSEX_msg_EDIT_BUFFER);
    Bytes piece = tw::GeneratedPatch(1, 70);
    piece.resize(300);
    piece.push_back(0xF7);
    w.Transfer().MidiInSysExReceived(module->InputIndex(),
                                     piece); // posts the edit buffer's completion
    Select(w, 9);

    EXPECT_TRUE(w.State().SXMem->Slot(0).empty());
    EXPECT_EQ(NodeText(w, 0), QStringLiteral("0 - empty"));
    EXPECT_EQ(w.State().SXMem->Slot(9), module->Module().PatchDump(9));
    EXPECT_EQ(NodeText(w, 9), QStringLiteral("9 - loaded"));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_TRUE(w.FilePage().TreeViewPatches->isEnabled());
}

TEST_F(TransferTest, ASinglePatchIsStoredAsThePatchAskedForWhateverItsByte8Says) {
    TMainForm &w = OpenOnSilentPorts();
    w.State().CurrentPatchNr = 12;
    QTest::mouseClick(w.DebugPage().ButtonSysExDumpRequestSinglePatch, Qt::LeftButton);
    EXPECT_EQ(service->Sent(silentOut), Messages{FromText("F000001B020900010CF7")});
    EXPECT_EQ(w.Timers().TimerTimeout->Interval(), 1000);
    EXPECT_FALSE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    Feed(silentIn, NamedDump(40, "Choir"));
    EXPECT_EQ(w.State().SXMem->Slot(12)[8], 40);
    EXPECT_TRUE(w.State().SXMem->Slot(40).empty());
    EXPECT_EQ(NodeText(w, 12), QStringLiteral("12 - Choir"));
    EXPECT_TRUE(w.FilePage().ButtonLoadAllPatches->isEnabled());
}

TEST_F(TransferTest, UnexpectedMessagesAreOnlyLoggedAndTheEditBufferStreamKeepsGrowing) {
    TMainForm &w = OpenOnModule();
    ASSERT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    Feed(module->InputIndex(), tw::GeneratedPatch(0, 2));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_UNKNOWN_UNEXPECTED);
    Feed(module->InputIndex(), tw::GeneratedPatch(0, 2));
    EXPECT_TRUE(w.State().SXMem->Slot(2).empty());
    EXPECT_TRUE(w.State().SXMem->Slot(0).empty());
    EXPECT_EQ(
        Lines(w.DebugPage().MemoDataInputLog),
        QStringList(
            2, QStringLiteral("--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =0)")));

    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(w.DebugPage().ButtonTestSysExDumpRequestEditBuffer, Qt::LeftButton);
        EXPECT_TRUE(w.FilePage().ButtonLoadAllPatches->isEnabled()) << "no timeout runs";
        ASSERT_TRUE(Pump([&] { return w.Transfer().SysExExpected() == tw::SYSEX_msg_NONE; }));
    }
    EXPECT_EQ(ToModule(), Messages(2, FromText("F000001B02090010F7")));
    EXPECT_EQ(w.Transfer().BufferMem().Size(), 2 * tw::DumpSize);
    Feed(module->InputIndex(), FromText("F000001B0209000700F7"));
    EXPECT_EQ(Lines(w.DebugPage().MemoDataInputLog).back(),
              QStringLiteral("--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =1340)"));
}

// An interface that merges its input into its output sends every request straight back.
TEST_F(TransferTest, AnEchoedRequestIsNotTakenForTheModulesAnswer) {
    const int echoIn = service->AddInputPort("Midi Through In");
    const int echoOut = service->AddOutputPort("Midi Through Out");
    service->SetOutputPeer(echoOut, [svc = service.get(), echoIn](const Bytes &m) {
        if (!m.empty() && m[0] == 0xF0)
            svc->FeedInput(echoIn, m);
    });
    TMainForm &w = OpenOnModule();
    ASSERT_EQ(w.State().DetectedOutPort, module->OutputIndex())
        << "the echo does not end the detection";
    w.MidiSettingsPage().CheckGroupOutputMIDI->SetChecked(echoOut, true);
    w.Connection().CheckGroupOutputMIDIItemClick(echoOut);

    Select(w, 5);
    EXPECT_EQ(w.State().SXMem->Slot(5), module->Module().PatchDump(5));
    QStringList log = Lines(w.DebugPage().MemoDataInputLog);
    EXPECT_EQ(log.size(), 2) << "the probe's echo and this one";

    QTest::mouseClick(w.FilePage().ButtonLoadAllPatches, Qt::LeftButton);
    ASSERT_TRUE(Pump([&] { return w.Transfer().SysExExpected() == tw::SYSEX_msg_NONE; }));
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), module->Module().PatchDump(n))
            << n;
    EXPECT_EQ(Lines(w.DebugPage().MemoDataInputLog).size(), 3);
}

TEST_F(TransferTest, ProgramChangeGoesToEveryOpenOutput) {
    silentIn = service->AddInputPort("Silent In");
    silentOut = service->AddOutputPort("Silent Out");
    TMainForm &w = OpenOnModule();
    w.MidiSettingsPage().CheckGroupOutputMIDI->SetChecked(silentOut, true);
    w.Connection().CheckGroupOutputMIDIItemClick(silentOut);
    w.State().PatchEdited = true;
    w.Transfer().SendProgramChange(0, 200);
    const Messages expected{{0xB0, 0x00, 0x00}, {0xB0, 0x20, 0x01}, {0xC0, 0x48}};
    EXPECT_EQ(ToModule(), expected);
    EXPECT_EQ(service->Sent(silentOut), expected);
    EXPECT_FALSE(w.State().PatchEdited);

    // A closed port gets nothing.
    service->ClearSent();
    w.MidiSettingsPage().CheckGroupOutputMIDI->SetChecked(silentOut, false);
    w.Connection().CheckGroupOutputMIDIItemClick(silentOut);
    w.Transfer().SendBankAndProgramChange(silentOut, 3, 7);
    w.Transfer().SendBankAndProgramChange(module->OutputIndex(), 3, 7);
    EXPECT_TRUE(service->Sent(silentOut).empty());
    EXPECT_EQ(ToModule(), ProgramSelection(3, 7));
}

TEST_F(TransferTest, WithoutAnyOutputSelectingStillMakesThePatchCurrent) {
    TMainForm &w = Open();
    emit w.Timers().TimerTimeout->Timer();
    ASSERT_EQ(w.MidiSettingsPage().CheckGroupOutputMIDI->Count(), 0);
    w.Transfer().SelectPatch(7);
    EXPECT_EQ(w.State().CurrentPatchNr, 7);
    EXPECT_EQ(w.RomPage().SpinEdit_CopyToRAM->value(), 7);
}

TEST_F(TransferTest, SendersShowTheirOwnExceptionText) {
    struct Case {
        std::function<void(TMainForm &)> send;
        const char *text;
        uint8_t state;
    };
    const Case cases[] = {
        {[](TMainForm &w) { w.Transfer().SendSYSEXdumpRequestSingle(0, 1); },
         "EXCEPTION in TMainForm.SendSYSEXdumpRequestSingle()", tw::SYSEX_msg_SINGLE_PATCH},
        {[](TMainForm &w) { w.Transfer().SendSYSEXdumpRequestEditBuffer(0); },
         "EXCEPTION in TMainForm.SendSYSEXdumpRequestEditBuffer()", tw::SYSEX_msg_EDIT_BUFFER},
        {[](TMainForm &w) { w.Transfer().SendSYSEXsaveEditBuffer(0); },
         "EXCEPTION in TMainForm.SendSYSEXsaveEditBuffer()", tw::SYSEX_msg_SAVE_EDIT_BUFFER},
    };
    TMainForm &w = OpenOnModule();
    w.State().FamilyID = "02G9"; // no hexadecimal text: the message cannot be built
    for (const Case &c : cases) {
        dialogs.Clear();
        c.send(w);
        EXPECT_EQ(dialogs.Messages, QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(w.Transfer().SysExExpected(), c.state) << "the state has been set already";
    }
    EXPECT_TRUE(ToModule().empty());
}

TEST_F(TransferTest, ControlsAreLockedDuringATransferAndAllComeBack) {
    TMainForm &w = OpenOnModule();
    QWidget *listed[] = {w.BottomStrip().ButtonClose,
                         w.BottomStrip().ButtonSendMIDINote,
                         w.DebugPage().ButtonSysExDumpRequestSinglePatch,
                         w.FilePage().ButtonLoadAllPatches,
                         w.BottomStrip().ButtonPlayMIDImelody,
                         w.BottomStrip().ButtonPlayMIDIchords,
                         w.DebugPage().ButtonRaiseTestException,
                         w.DebugPage().ButtonTestSysExDumpRequestEditBuffer,
                         w.TopStrip().EditRAMnumber,
                         w.TopStrip().SpinEdit_TargetPatchNumber,
                         w.FilePage().ButtonSaveAsMIDIfile,
                         w.FilePage().ButtonSaveAsSYXfiles,
                         w.FilePage().Button_Load_SYX_file,
                         w.Notebook().ExtendedNotebookMain,
                         w.FilePage().FolderTree,
                         w.RomPage().ButtonCopyFromROMtoRAM,
                         w.RomPage().DBGridROMpatches,
                         w.RomPage().RomNavigator,
                         w.FilePage().TreeViewPatches,
                         w.TopStrip().ComboBoxDevice};
    const QColor info = QApplication::palette().color(QPalette::ToolTipBase);
    const QColor window = QApplication::palette().color(QPalette::Base);

    w.Transfer().BeginTransfer(1000);
    for (QWidget *c : listed)
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w.MenuBar().Menu_File_Close->isEnabled());
    EXPECT_FALSE(w.TopStrip().ButtonSendRAMpatchToPresetNr->isEnabled());
    EXPECT_FALSE(w.TopStrip().ButtonSaveSoundToPresetNr->isEnabled());
    EXPECT_EQ(w.FilePage().TreeViewPatches->palette().color(QPalette::Base), info);
    EXPECT_EQ(w.RomPage().DBGridROMpatches->palette().color(QPalette::Base), info);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(w.FilePage().SyxFileList->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(w.BottomStrip().ButtonClose->cursor().shape(), Qt::WaitCursor);

    emit w.Timers().TimerTimeout->Timer();
    for (QWidget *c : listed)
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.MenuBar().Menu_File_Close->isEnabled());
    EXPECT_FALSE(w.TopStrip().ButtonSendRAMpatchToPresetNr->isEnabled()) << "slot 0 is empty";
    EXPECT_FALSE(w.TopStrip().ButtonSaveSoundToPresetNr->isEnabled()) << "nothing is edited";
    EXPECT_EQ(w.FilePage().TreeViewPatches->palette().color(QPalette::Base), window);
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(w.FilePage().SyxFileList->cursor().shape(), Qt::ArrowCursor);

    w.State().SXMem->FillSlot(0, tw::GeneratedPatch(0, 0));
    w.Transfer().EndTransfer();
    EXPECT_TRUE(w.TopStrip().ButtonSendRAMpatchToPresetNr->isEnabled());
}

// The ROM copy runs the whole transfer itself: the reply it waits for, and a timeout left over
// from an earlier transfer, must not give the controls back in the middle of it.
TEST_F(TransferTest, ATransferRunByItsCallerKeepsTheControlsUntilItEnds) {
    TMainForm &w = OpenOnModule();
    w.Transfer().BeginTransfer(0);
    w.State().CurrentPatchNr = 7;
    TTransferTestAccess::Expect(w.Transfer(), tw::SYSEX_msg_SINGLE_PATCH);
    tw::MidiOutput().SendSysExText(module->OutputIndex(),
                                   tw::SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, 7));
    EXPECT_TRUE(w.Transfer().WaitForSysExCompletion(1200));
    EXPECT_EQ(w.State().SXMem->Slot(7), module->Module().PatchDump(7));
    emit w.Timers().TimerTimeout->Timer();
    EXPECT_FALSE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    EXPECT_FALSE(w.FilePage().TreeViewPatches->isEnabled());
    EXPECT_TRUE(w.Transfer().TransferRunning());

    // Nor does it wait longer than it must: nothing more comes, the wait runs out.
    pauses.clear();
    EXPECT_FALSE(w.Transfer().WaitForSysExCompletion(1200));
    EXPECT_EQ(WaitedMs(), 1200);

    w.Transfer().EndTransfer();
    EXPECT_TRUE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    EXPECT_FALSE(w.Transfer().TransferRunning());
}

TEST_F(TransferTest, NoSecondTransferDeviceSwitchOrCloseStartsInsideARunningOne) {
    TMainForm &w = OpenOnModule();
    std::vector<bool> enabledDuringWait;
    duringWait = [&] {
        enabledDuringWait.push_back(w.FilePage().ButtonLoadAllPatches->isEnabled());
        w.Transfer().ButtonLoadAllPatchesClick();
        w.Connection().ButtonDetectMIDIconnectionClick();
        w.Transfer().ButtonSysExDumpRequestSinglePatchClick();
        w.close();
    };
    Select(w, 5);
    duringWait = nullptr;

    EXPECT_EQ(ToModule(), Concat(ProgramSelection(0, 5), {FromText("F000001B0209000105F7")}));
    EXPECT_EQ(w.State().SXMem->Slot(5), module->Module().PatchDump(5));
    EXPECT_FALSE(w.Transfer().DetectingConnection());
    for (bool enabled : enabledDuringWait)
        EXPECT_FALSE(enabled);
    EXPECT_TRUE(w.FilePage().ButtonLoadAllPatches->isEnabled());
    // The close asked for during the transfer comes now that it has ended.
    EXPECT_TRUE(Pump([&] { return !w.isVisible(); }));
}

// Through the real stack: RtMidi on the JACK server (scripts/test.sh starts one), with
// tonewright-module on the other side. Fails when there is no server.
TEST_F(TransferTest, DownloadThroughJackFromTheModuleProgram) {
    const char *server = std::getenv("JACK_DEFAULT_SERVER");
    auto jack = std::make_shared<tw::RtMidiService>("jack");
    ASSERT_TRUE(jack->Started())
        << "no JACK server is running (JACK_DEFAULT_SERVER=" << (server ? server : "unset")
        << "); scripts/test.sh starts one, by hand: source scripts/jack.sh && jack_start";
    const QString name = QStringLiteral("twtest-window-%1").arg(QCoreApplication::applicationPid());
    QProcess moduleProcess;
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/tonewright-module");
    moduleProcess.start(program, {QStringLiteral("--midi-api"), QStringLiteral("jack"),
                                  QStringLiteral("--port-name"), name});
    ASSERT_TRUE(moduleProcess.waitForStarted(kStuckMs)) << program.toStdString();
    auto listed = [&](const std::vector<std::string> &names) {
        for (const std::string &n : names)
            if (QString::fromStdString(n).contains(name))
                return true;
        return false;
    };
    bool up = false;
    for (QDeadlineTimer deadline(kStuckMs); !up && !deadline.hasExpired();) {
        tw::RtMidiService probe("jack");
        up = listed(probe.InputNames()) && listed(probe.OutputNames());
        if (!up)
            QThread::msleep(50);
    }
    ASSERT_TRUE(up) << "the module's ports did not appear: "
                    << moduleProcess.readAllStandardError().toStdString();

    jack = std::make_shared<tw::RtMidiService>("jack");
    tw::SetMidiService(jack);
    TMainFormOptions options;
    options.Dialogs = &dialogs;
    options.ProgramFolder = folder.path();
    // Real waits and timers: the answers travel through the server.
    tw::SetPauseHandler(nullptr);
    TEventTimer::SetClocksHeld(false);
    window = std::make_unique<TMainForm>(options);
    TMainForm &w = *window;
    window->show();
    window->CompleteStartUp();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Transfer().TransferRunning(); }, kStuckMs))
        << "the first detection did not end";
    // Other programs' ports may be on the server as well: only the module's stay open.
    for (int i = 0; i < w.MidiSettingsPage().CheckGroupOutputMIDI->Count(); ++i) {
        w.MidiSettingsPage().CheckGroupOutputMIDI->SetChecked(
            i, w.MidiSettingsPage().CheckGroupOutputMIDI->Items()[i].contains(name));
        w.Connection().CheckGroupOutputMIDIItemClick(i);
    }
    for (int i = 0; i < w.MidiSettingsPage().CheckGroupInputMIDI->Count(); ++i) {
        w.MidiSettingsPage().CheckGroupInputMIDI->SetChecked(
            i, w.MidiSettingsPage().CheckGroupInputMIDI->Items()[i].contains(name));
        w.Connection().CheckGroupInputMIDIItemClick(i);
    }

    QTest::mouseClick(w.FilePage().ButtonLoadAllPatches, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Transfer().TransferRunning(); }, kStuckMs));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE)
        << "the dump of patch 63 ended the download";
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), tw::GeneratedPatch(0, n)) << n;
    EXPECT_EQ(NodeText(w, 63), QStringLiteral("63 - loaded"));

    window.reset();
    tw::ResetMidiForTests();
    moduleProcess.terminate();
    EXPECT_TRUE(moduleProcess.waitForFinished(kStuckMs));
}

} // namespace
