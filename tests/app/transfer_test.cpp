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

    TWindowProbe OpenOnModule() {
        AttachModule(0);
        TWindowProbe w(Open());
        Settle();
        service->SetRecording(true);
        service->ClearSent();
        dialogs.Clear();
        pauses.clear();
        return w;
    }

    // A pair of ports with nothing behind them: what the program sends there goes nowhere, and
    // the test feeds the input. The detection at the first show runs out; the test ends it.
    TWindowProbe OpenOnSilentPorts() {
        silentIn = service->AddInputPort("Silent In");
        silentOut = service->AddOutputPort("Silent Out");
        TWindowProbe w(Open());
        emit TimerTimeout()->Timer();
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

    void Select(int node) {
        TreeViewPatches()->setCurrentItem(TreeViewPatches()->topLevelItem(node));
    }
    TCheckGroup *CheckGroupOutputMIDI() const { return Find<TCheckGroup>("CheckGroupOutputMIDI"); }
    QString NodeText(int node) { return TreeViewPatches()->topLevelItem(node)->text(0); }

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
    TWindowProbe w(Open());
    Settle();
    service->SetRecording(true);
    service->ClearSent();

    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    EXPECT_FALSE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_TRUE(TimerTimeout()->Enabled());
    EXPECT_EQ(TimerTimeout()->Interval(), 14720);
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_ALL_RAM_PATCHES);
    EXPECT_EQ(EditMidiMonOut()->text(),
              QStringLiteral("SysEx SYSEXstr_DumpRequest_All_64_RAMpatches"));

    ASSERT_TRUE(Pump([&] { return w.Transfer().SysExExpected() == tw::SYSEX_msg_NONE; }));
    // The selection moves of the download start no fetch: the one request is all the module got.
    EXPECT_EQ(ToModule(), Messages{FromText("F000001B020900017FF7")});
    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), module->Module().PatchDump(n))
            << n;
        EXPECT_EQ(NodeText(n), n == 3 ? QStringLiteral("3 - Glass Bells")
                                      : QString::number(n) + QStringLiteral(" - loaded"));
    }
    // No patch was shown in the rows before: none is highlighted after (see
    // ADownloadLeavesTheTreeHighlightingThePatchTheRowsShowOrNone).
    EXPECT_EQ(TreeViewPatches()->currentItem(), nullptr);
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
    EXPECT_TRUE(EditMidiMonIn()->text().startsWith(QStringLiteral("SYSEX received at ")));
    EXPECT_TRUE(Lines(MemoDataInputLog()).isEmpty());

    // The timeout comes later all the same and changes nothing visible.
    emit TimerTimeout()->Timer();
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_EQ(NodeText(63), QStringLiteral("63 - loaded"));
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_FALSE(TimerTimeout()->Enabled());
}

// After a download the tree and the rows agree: the tree highlights the patch the rows show,
// or none when they show none; then Compare and Mutate have nothing to work on. Nothing is
// selected or shown on the module for it.
TEST_F(TransferTest, ADownloadLeavesTheTreeHighlightingThePatchTheRowsShowOrNone) {
    TWindowProbe w(OpenOnModule());
    const Messages bankRequest{FromText("F000001B020900017FF7")};
    auto download = [&] {
        service->ClearSent();
        QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
        ASSERT_TRUE(Pump([&] { return !w.Transfer().TransferRunning(); }));
    };
    auto move = [&](int row, int value) {
        w.LiveEditing().SliderOf(row)->SetPosition(value);
        Settle();
    };
    EXPECT_FALSE(ButtonMutate()->isEnabled()) << "the rows show no patch yet";

    download();
    EXPECT_EQ(ToModule(), bankRequest);
    EXPECT_EQ(TreeViewPatches()->currentItem(), nullptr);
    EXPECT_TRUE(TreeViewPatches()->selectedItems().isEmpty());
    EXPECT_EQ(w.State().ShownPatchNr, -1);
    EXPECT_FALSE(ButtonMutate()->isEnabled());
    ButtonMutate()->click();
    EXPECT_FALSE(w.SoundDesign().History().CanUndo());
    move(1, 20); // an edit of rows that show no patch has nothing to compare with
    EXPECT_TRUE(w.State().PatchEdited);
    EXPECT_FALSE(ButtonCompare()->isEnabled());

    // Patch 5 shown and edited: the download keeps it highlighted, the rows as they are.
    Select(5);
    ASSERT_EQ(w.State().ShownPatchNr, 5);
    EXPECT_TRUE(ButtonMutate()->isEnabled());
    move(1, 30);
    const Bytes edited = w.SoundDesign().EditedSound();
    download();
    EXPECT_EQ(ToModule(), bankRequest);
    EXPECT_EQ(TreeViewPatches()->currentItem(), TreeViewPatches()->topLevelItem(5));
    EXPECT_TRUE(TreeViewPatches()->topLevelItem(5)->isSelected());
    EXPECT_EQ(w.SoundDesign().EditedSound(), edited);
    EXPECT_TRUE(ButtonMutate()->isEnabled());
    // Compare plays the patch 5 the download brought.
    move(2, 3);
    ASSERT_TRUE(ButtonCompare()->isEnabled());
    service->ClearSent();
    ButtonCompare()->click();
    EXPECT_EQ(w.LiveEditing().SliderOf(1)->Value(),
              tw::SliderValueInDump(module->Module().PatchDump(5), 1, 0));
    ButtonCompare()->click();
}

// The module stops after 10 dumps. The timeout counts from the last dump, and when it runs
// out the download is over: a dump that comes later is unexpected and touches neither the store
// nor the tree (a move of the tree would select a patch on the module in the middle of its
// bank dump), and one that comes while the user fetches another patch is not stored as that.
// The window was kept busy while the module went on sending: the timer runs out with dumps
// handed over but not yet received. Those are received first, and the download goes on.
TEST_F(TransferTest, ATimeoutThatFindsDumpsWaitingLetsTheDownloadGoOn) {
    TWindowProbe w(OpenOnSilentPorts());
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    for (int n = 0; n < 10; ++n)
        service->FeedInput(silentIn, tw::GeneratedPatch(0, n));
    service->WaitIdle(); // handed over to the window, which has not taken them yet
    emit TimerTimeout()->Timer();
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_ALL_RAM_PATCHES);
    EXPECT_FALSE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_TRUE(TimerTimeout()->Enabled());
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), tw::GeneratedPatch(0, n)) << n;

    for (int n = 10; n < 64; ++n)
        service->FeedInput(silentIn, tw::GeneratedPatch(0, n));
    Settle();
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), tw::GeneratedPatch(0, n)) << n;
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
}

TEST_F(TransferTest, PartialDownloadEndsBySilenceAndItsLateDumpsAreStoredNowhere) {
    TWindowProbe w(OpenOnSilentPorts());
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    EXPECT_EQ(service->Sent(silentOut), Messages{FromText("F000001B020900017FF7")});
    EXPECT_EQ(TimerTimeout()->Interval(), 14720) << "until the first dump";

    for (int n = 0; n < 10; ++n)
        service->FeedInput(silentIn, tw::GeneratedPatch(0, n));
    service->FeedInput(silentIn, tw::GeneratedPatch(0, 64));    // a ROM number: no slot
    service->FeedInput(silentIn, FromText("F000001B020900F7")); // no byte 8 at all
    Settle();

    for (int n = 0; n < 64; ++n) {
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)).size(),
                  n < 10 ? tw::DumpSize : 0u)
            << n;
        EXPECT_EQ(NodeText(n), QString::number(n) + (n < 10 ? QStringLiteral(" - loaded")
                                                            : QStringLiteral(" - empty")));
    }
    QStringList log = Lines(MemoDataInputLog());
    ASSERT_EQ(log.size(), 2) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log[0].contains(QStringLiteral("64")));
    EXPECT_EQ(log[1],
              QStringLiteral("--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =0)"));
    EXPECT_EQ(TreeViewPatches()->currentItem(), TreeViewPatches()->topLevelItem(9));
    EXPECT_FALSE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_TRUE(TimerTimeout()->Enabled());
    EXPECT_EQ(TimerTimeout()->Interval(), 1000) << "from the last dump";

    emit TimerTimeout()->Timer();
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    // No patch is shown in the rows, so the download's highlight goes.
    EXPECT_EQ(TreeViewPatches()->currentItem(), nullptr);
    service->ClearSent();
    Feed(silentIn, tw::GeneratedPatch(0, 10));
    EXPECT_TRUE(w.State().SXMem->Slot(10).empty());
    EXPECT_EQ(NodeText(10), QStringLiteral("10 - empty"));
    EXPECT_EQ(TreeViewPatches()->currentItem(), nullptr);
    EXPECT_TRUE(service->Sent(silentOut).empty()) << "no patch was selected on the module";
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_UNKNOWN_UNEXPECTED);
    EXPECT_EQ(Lines(MemoDataInputLog()).size(), 3);

    // The user fetches patch 30; the module's dump of patch 11 comes meanwhile.
    int waits = 0;
    duringWait = [&] {
        if (++waits == 1)
            service->FeedInput(silentIn, tw::GeneratedPatch(0, 11));
    };
    Select(30);
    duringWait = nullptr;
    EXPECT_TRUE(w.State().SXMem->Slot(30).empty());
    EXPECT_TRUE(w.State().SXMem->Slot(11).empty());
    EXPECT_EQ(NodeText(30), QStringLiteral("30 - still empty"));
    EXPECT_EQ(Lines(MemoDataInputLog()).back(), QString::fromStdString(tw::LateAnswerLogLine(11)));
}

// At cable speed, as a musician does it: Escape in the middle of the download, then "Load
// missing patches" at once. The module goes on with its bank for seconds; the window waits
// until it has fallen silent, each dump filling its slot, and then has nothing left to ask
// for. On the way the progress text and the tree name the same patch, the last one stored.
TEST_F(TransferTest, AtCableSpeedTheRestOfACancelledBankFillsItsSlotsBeforeLoadMissingAsks) {
    tw::VirtualModuleOptions options;
    options.cableSpeed = true;
    module = std::make_unique<tw::AttachedVirtualModule>(service, options);
    TWindowProbe w(Open());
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
    QTreeWidget *tree = TreeViewPatches();
    auto filled = [&] {
        return 64 - static_cast<int>(tw::MissingPatches(*w.State().SXMem).size());
    };

    const QProgressBar *progress = w.Find<QProgressBar>("ProgressTransfer");
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    QDeadlineTimer stuck(kStuckMs);
    int seen = 0;
    while (filled() < 13 && !stuck.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
        if (filled() == seen)
            continue;
        seen = filled();
        const int highlighted = tree->indexOfTopLevelItem(tree->currentItem());
        EXPECT_TRUE(
            progress->text().startsWith(QStringLiteral("Patch %1 loaded, ").arg(highlighted)))
            << progress->text().toStdString() << " / node " << highlighted;
        EXPECT_EQ(tree->currentItem()->text(0),
                  QString::number(highlighted) + QStringLiteral(" - loaded"));
    }
    ASSERT_GE(filled(), 13);
    QTest::mouseClick(ButtonCancelTransfer(), Qt::LeftButton);
    ASSERT_FALSE(w.Transfer().TransferRunning());
    ASSERT_LT(filled(), 64) << "the module was still sending";

    pauses.clear();
    QTest::mouseClick(w.Find<QPushButton>("ButtonLoadMissingPatches"), Qt::LeftButton);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), module->Module().PatchDump(n))
            << n;
    EXPECT_EQ(ToModule(), Messages{FromText("F000001B020900017FF7")}) << "nothing else asked";
    EXPECT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w.Find<QPushButton>("ButtonLoadMissingPatches")->isEnabled());
    // The window waited through the wait helper, in short slices.
    ASSERT_FALSE(pauses.empty());
    for (const auto &[kind, ms] : pauses)
        EXPECT_TRUE(kind == tw::PauseKind::ProcessEvents && ms <= 10) << ms;
}

TEST_F(TransferTest, SelectingAnEmptyNodeFetchesThePatchAndANodeWithDataOnlySelectsIt) {
    TWindowProbe w(OpenOnModule());
    Select(5);

    EXPECT_EQ(ToModule(), Concat(ProgramSelection(0, 5), {FromText("F000001B0209000105F7")}));
    EXPECT_EQ(w.State().SXMem->Slot(5), module->Module().PatchDump(5));
    EXPECT_EQ(NodeText(5), QStringLiteral("5 - loaded"));
    EXPECT_EQ(w.State().CurrentPatchNr, 5);
    EXPECT_EQ(SpinEdit_CopyToRAM()->value(), 5);
    EXPECT_EQ(EditRAMnumber()->text(), QStringLiteral("5"));
    EXPECT_EQ(StaticTextPatchNumber()->text(), QStringLiteral("5"));
    EXPECT_EQ(EditMidiMonOut()->text(), QStringLiteral("Program-Change 5"));
    EXPECT_EQ(EditMidiMonIn()->text(),
              QStringLiteral("SYSEX_msg_SINGLE_PATCH received - ProgramNr: 5"));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
    EXPECT_TRUE(ButtonSendRAMpatchToPresetNr()->isEnabled());
    EXPECT_EQ(TimerTimeout()->Interval(), 900);
    EXPECT_LT(WaitedMs(), 750) << "the wait ends with the reply";

    // Back to a node whose slot holds data: the module only selects it.
    Select(6);
    service->ClearSent();
    Select(5);
    EXPECT_EQ(ToModule(), ProgramSelection(0, 5));
    EXPECT_EQ(w.State().CurrentPatchNr, 5);
}

TEST_F(TransferTest, NoReplyLeavesTheNodeStillEmptyAndALateReplyLandsInThePatchAskedFor) {
    TWindowProbe w(OpenOnSilentPorts());
    const Bytes patch8 = tw::GeneratedPatch(0, 108);
    w.State().SXMem->FillSlot(8, patch8);

    Select(5);
    EXPECT_EQ(service->Sent(silentOut),
              Concat(ProgramSelection(0, 5), {FromText("F000001B0209000105F7")}));
    EXPECT_EQ(NodeText(5), QStringLiteral("5 - still empty"));
    EXPECT_EQ(WaitedMs(), 750);
    EXPECT_FALSE(TreeViewPatches()->isEnabled()) << "the timeout ends the transfer";
    EXPECT_TRUE(TimerTimeout()->Enabled());
    emit TimerTimeout()->Timer();
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_SINGLE_PATCH);

    // The user moves on to patch 8; the module's answer for 5 comes only now.
    Select(8);
    ASSERT_EQ(w.State().CurrentPatchNr, 8);
    Feed(silentIn, tw::GeneratedPatch(0, 5));
    EXPECT_EQ(w.State().SXMem->Slot(5), tw::GeneratedPatch(0, 5));
    EXPECT_EQ(w.State().SXMem->Slot(8), patch8);
    EXPECT_EQ(NodeText(5), QStringLiteral("Patch 5"));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
}

// Patch 5 gets no answer in time; the user then fetches patch 8, and only now does patch 5's
// dump come. It is the late answer of the earlier request: dropped, and the wait for 8 goes on
// until its own answer comes.
TEST_F(TransferTest, ALateReplyIsNotStoredAsTheNextRequestedPatch) {
    TWindowProbe w(OpenOnSilentPorts());
    Select(5);
    emit TimerTimeout()->Timer();
    ASSERT_EQ(NodeText(5), QStringLiteral("5 - still empty"));

    int waits = 0;
    duringWait = [&] {
        ++waits;
        if (waits == 1)
            service->FeedInput(silentIn, tw::GeneratedPatch(0, 5));
        if (waits == 3)
            service->FeedInput(silentIn, tw::GeneratedPatch(0, 8));
    };
    Select(8);
    duringWait = nullptr;
    EXPECT_EQ(w.State().SXMem->Slot(8), tw::GeneratedPatch(0, 8));
    EXPECT_EQ(NodeText(8), QStringLiteral("8 - loaded"));
    EXPECT_TRUE(w.State().SXMem->Slot(5).empty());
    EXPECT_EQ(NodeText(5), QStringLiteral("5 - still empty"));
    EXPECT_EQ(Lines(MemoDataInputLog()),
              QStringList{QString::fromStdString(tw::LateAnswerLogLine(5))});
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_TRUE(TreeViewPatches()->isEnabled());

    // Asked for again, patch 5 is stored as itself.
    Select(6);
    emit TimerTimeout()->Timer();
    bool fed = false;
    duringWait = [&] {
        if (!std::exchange(fed, true))
            service->FeedInput(silentIn, tw::GeneratedPatch(0, 5));
    };
    Select(5);
    duringWait = nullptr;
    EXPECT_EQ(w.State().SXMem->Slot(5), tw::GeneratedPatch(0, 5));
}

// The edit-buffer request ran out of time (its state stays), then something that looks like
// a dump arrives and its completion is posted; before it is handled the user selects an empty
// node. The old completion must neither store the last single patch received (patch 5) into
// a slot nor end the new fetch, whose answer lands in its own slot.
TEST_F(TransferTest, ACompletionOfAnEndedStepNeitherStoresNorEndsTheNextFetch) {
    TWindowProbe w(OpenOnModule());
    Select(5);
    ASSERT_TRUE(w.State().SXMem->HasDump(5));
    TTransferTestAccess::Expect(w.Transfer(), tw::SYSEX_msg_EDIT_BUFFER);
    Bytes piece = tw::GeneratedPatch(1, 70);
    piece.resize(300);
    piece.push_back(0xF7);
    w.Transfer().MidiInSysExReceived(module->InputIndex(),
                                     piece); // posts the edit buffer's completion
    Select(9);

    EXPECT_TRUE(w.State().SXMem->Slot(0).empty());
    EXPECT_EQ(NodeText(0), QStringLiteral("0 - empty"));
    EXPECT_EQ(w.State().SXMem->Slot(9), module->Module().PatchDump(9));
    EXPECT_EQ(NodeText(9), QStringLiteral("9 - loaded"));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_TRUE(TreeViewPatches()->isEnabled());
}

TEST_F(TransferTest, ASinglePatchIsStoredAsThePatchAskedForWhateverItsByte8Says) {
    TWindowProbe w(OpenOnSilentPorts());
    w.State().CurrentPatchNr = 12;
    QTest::mouseClick(ButtonSysExDumpRequestSinglePatch(), Qt::LeftButton);
    EXPECT_EQ(service->Sent(silentOut), Messages{FromText("F000001B020900010CF7")});
    EXPECT_EQ(TimerTimeout()->Interval(), 1000);
    EXPECT_FALSE(ButtonLoadAllPatches()->isEnabled());
    Feed(silentIn, NamedDump(40, "Choir"));
    EXPECT_EQ(w.State().SXMem->Slot(12)[8], 40);
    EXPECT_TRUE(w.State().SXMem->Slot(40).empty());
    EXPECT_EQ(NodeText(12), QStringLiteral("12 - Choir"));
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
}

TEST_F(TransferTest, UnexpectedMessagesAreOnlyLoggedAndTheEditBufferStreamKeepsGrowing) {
    TWindowProbe w(OpenOnModule());
    ASSERT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    Feed(module->InputIndex(), tw::GeneratedPatch(0, 2));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_UNKNOWN_UNEXPECTED);
    Feed(module->InputIndex(), tw::GeneratedPatch(0, 2));
    EXPECT_TRUE(w.State().SXMem->Slot(2).empty());
    EXPECT_TRUE(w.State().SXMem->Slot(0).empty());
    EXPECT_EQ(
        Lines(MemoDataInputLog()),
        QStringList(
            2, QStringLiteral("--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =0)")));

    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(w.Find<QPushButton>("ButtonTestSysExDumpRequestEditBuffer"),
                          Qt::LeftButton);
        EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled()) << "no timeout runs";
        ASSERT_TRUE(Pump([&] { return w.Transfer().SysExExpected() == tw::SYSEX_msg_NONE; }));
    }
    EXPECT_EQ(ToModule(), Messages(2, FromText("F000001B02090010F7")));
    EXPECT_EQ(w.Transfer().BufferMem().Size(), 2 * tw::DumpSize);
    Feed(module->InputIndex(), FromText("F000001B0209000700F7"));
    EXPECT_EQ(Lines(MemoDataInputLog()).back(),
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
    TWindowProbe w(OpenOnModule());
    ASSERT_EQ(w.State().DetectedOutPort, module->OutputIndex())
        << "the echo does not end the detection";
    CheckGroupOutputMIDI()->SetChecked(echoOut, true);
    w.Connection().CheckGroupOutputMIDIItemClick(echoOut);

    Select(5);
    EXPECT_EQ(w.State().SXMem->Slot(5), module->Module().PatchDump(5));
    QStringList log = Lines(MemoDataInputLog());
    EXPECT_EQ(log.size(), 2) << "the probe's echo and this one";

    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    ASSERT_TRUE(Pump([&] { return w.Transfer().SysExExpected() == tw::SYSEX_msg_NONE; }));
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), module->Module().PatchDump(n))
            << n;
    EXPECT_EQ(Lines(MemoDataInputLog()).size(), 3);
}

TEST_F(TransferTest, ProgramChangeGoesToEveryOpenOutput) {
    silentIn = service->AddInputPort("Silent In");
    silentOut = service->AddOutputPort("Silent Out");
    TWindowProbe w(OpenOnModule());
    CheckGroupOutputMIDI()->SetChecked(silentOut, true);
    w.Connection().CheckGroupOutputMIDIItemClick(silentOut);
    w.State().PatchEdited = true;
    w.Transfer().SendProgramChange(0, 200);
    const Messages expected{{0xB0, 0x00, 0x00}, {0xB0, 0x20, 0x01}, {0xC0, 0x48}};
    EXPECT_EQ(ToModule(), expected);
    EXPECT_EQ(service->Sent(silentOut), expected);
    EXPECT_FALSE(w.State().PatchEdited);

    // A closed port gets nothing.
    service->ClearSent();
    CheckGroupOutputMIDI()->SetChecked(silentOut, false);
    w.Connection().CheckGroupOutputMIDIItemClick(silentOut);
    w.Transfer().SendBankAndProgramChange(silentOut, 3, 7);
    w.Transfer().SendBankAndProgramChange(module->OutputIndex(), 3, 7);
    EXPECT_TRUE(service->Sent(silentOut).empty());
    EXPECT_EQ(ToModule(), ProgramSelection(3, 7));
}

TEST_F(TransferTest, WithoutAnyOutputSelectingStillMakesThePatchCurrent) {
    TWindowProbe w(Open());
    emit TimerTimeout()->Timer();
    ASSERT_EQ(CheckGroupOutputMIDI()->Count(), 0);
    w.Transfer().SelectPatch(7);
    EXPECT_EQ(w.State().CurrentPatchNr, 7);
    EXPECT_EQ(SpinEdit_CopyToRAM()->value(), 7);
}

TEST_F(TransferTest, SendersShowTheirOwnExceptionText) {
    struct Case {
        std::function<void(const TWindowProbe &)> send;
        const char *text;
        uint8_t state;
    };
    const Case cases[] = {
        {[](const TWindowProbe &w) { w.Transfer().SendSYSEXdumpRequestSingle(0, 1); },
         "EXCEPTION in TMainForm.SendSYSEXdumpRequestSingle()", tw::SYSEX_msg_SINGLE_PATCH},
        {[](const TWindowProbe &w) { w.Transfer().SendSYSEXdumpRequestEditBuffer(0); },
         "EXCEPTION in TMainForm.SendSYSEXdumpRequestEditBuffer()", tw::SYSEX_msg_EDIT_BUFFER},
        {[](const TWindowProbe &w) { w.Transfer().SendSYSEXsaveEditBuffer(0); },
         "EXCEPTION in TMainForm.SendSYSEXsaveEditBuffer()", tw::SYSEX_msg_SAVE_EDIT_BUFFER},
    };
    TWindowProbe w(OpenOnModule());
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
    TWindowProbe w(OpenOnModule());
    QWidget *listed[] = {w.Find<QPushButton>("ButtonClose"),
                         w.Find<QPushButton>("ButtonSendMIDINote"),
                         ButtonSysExDumpRequestSinglePatch(),
                         ButtonLoadAllPatches(),
                         w.Find<QPushButton>("ButtonPlayMIDImelody"),
                         w.Find<QPushButton>("ButtonPlayMIDIchords"),
                         w.Find<QPushButton>("ButtonRaiseTestException"),
                         w.Find<QPushButton>("ButtonTestSysExDumpRequestEditBuffer"),
                         EditRAMnumber(),
                         w.Find<QSpinBox>("SpinEdit_TargetPatchNumber"),
                         ButtonSaveAsMIDIfile(),
                         ButtonSaveAsSYXfiles(),
                         Button_Load_SYX_file(),
                         ExtendedNotebookMain(),
                         FolderTree(),
                         ButtonCopyFromROMtoRAM(),
                         DBGridROMpatches(),
                         w.Find<TDBNavigator>("DBNavigator1"),
                         TreeViewPatches(),
                         ComboBoxDevice()};
    const QColor info = QApplication::palette().color(QPalette::ToolTipBase);
    const QColor window = QApplication::palette().color(QPalette::Base);

    w.Transfer().BeginTransfer(1000);
    for (QWidget *c : listed)
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w.Find<QAction>("Menu_File_Close")->isEnabled());
    EXPECT_FALSE(ButtonSendRAMpatchToPresetNr()->isEnabled());
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled());
    EXPECT_EQ(TreeViewPatches()->palette().color(QPalette::Base), info);
    EXPECT_EQ(DBGridROMpatches()->palette().color(QPalette::Base), info);
    EXPECT_EQ(w.Form().cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(SyxFileList()->cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(w.Find<QPushButton>("ButtonClose")->cursor().shape(), Qt::WaitCursor);

    emit TimerTimeout()->Timer();
    for (QWidget *c : listed)
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.Find<QAction>("Menu_File_Close")->isEnabled());
    EXPECT_FALSE(ButtonSendRAMpatchToPresetNr()->isEnabled()) << "slot 0 is empty";
    EXPECT_FALSE(ButtonSaveSoundToPresetNr()->isEnabled()) << "nothing is edited";
    EXPECT_EQ(TreeViewPatches()->palette().color(QPalette::Base), window);
    EXPECT_EQ(w.Form().cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(SyxFileList()->cursor().shape(), Qt::ArrowCursor);

    w.State().SXMem->FillSlot(0, tw::GeneratedPatch(0, 0));
    w.Transfer().EndTransfer();
    EXPECT_TRUE(ButtonSendRAMpatchToPresetNr()->isEnabled());
}

// The ROM copy runs the whole transfer itself: the reply it waits for, and a timeout left over
// from an earlier transfer, must not give the controls back in the middle of it.
TEST_F(TransferTest, ATransferRunByItsCallerKeepsTheControlsUntilItEnds) {
    TWindowProbe w(OpenOnModule());
    w.Transfer().BeginTransfer(0);
    w.State().CurrentPatchNr = 7;
    TTransferTestAccess::Expect(w.Transfer(), tw::SYSEX_msg_SINGLE_PATCH);
    tw::MidiOutput().SendSysExText(module->OutputIndex(),
                                   tw::SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, 7));
    EXPECT_TRUE(w.Transfer().WaitForSysExCompletion(1200));
    EXPECT_EQ(w.State().SXMem->Slot(7), module->Module().PatchDump(7));
    emit TimerTimeout()->Timer();
    EXPECT_FALSE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_FALSE(TreeViewPatches()->isEnabled());
    EXPECT_TRUE(w.Transfer().TransferRunning());

    // Nor does it wait longer than it must: nothing more comes, the wait runs out.
    pauses.clear();
    EXPECT_FALSE(w.Transfer().WaitForSysExCompletion(1200));
    EXPECT_EQ(WaitedMs(), 1200);

    w.Transfer().EndTransfer();
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_FALSE(w.Transfer().TransferRunning());
}

TEST_F(TransferTest, NoSecondTransferDeviceSwitchOrCloseStartsInsideARunningOne) {
    TWindowProbe w(OpenOnModule());
    std::vector<bool> enabledDuringWait;
    duringWait = [&] {
        enabledDuringWait.push_back(ButtonLoadAllPatches()->isEnabled());
        w.Transfer().ButtonLoadAllPatchesClick();
        w.Connection().ButtonDetectMIDIconnectionClick();
        w.Transfer().ButtonSysExDumpRequestSinglePatchClick();
        w.Form().close();
    };
    Select(5);
    duringWait = nullptr;

    EXPECT_EQ(ToModule(), Concat(ProgramSelection(0, 5), {FromText("F000001B0209000105F7")}));
    EXPECT_EQ(w.State().SXMem->Slot(5), module->Module().PatchDump(5));
    EXPECT_FALSE(w.Transfer().DetectingConnection());
    for (bool enabled : enabledDuringWait)
        EXPECT_FALSE(enabled);
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    // The close asked for during the transfer comes now that it has ended.
    EXPECT_TRUE(Pump([&] { return !w.Form().isVisible(); }));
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
    options.CollectionFile = CollectionFile();
    options.HistoryFolder = HistoryFolder();
    options.Dialogs = &dialogs;
    options.ProgramFolder = folder.path();
    // Real waits and timers: the answers travel through the server.
    tw::SetPauseHandler(nullptr);
    TEventTimer::SetClocksHeld(false);
    window = std::make_unique<TMainForm>(options);
    TWindowProbe w(*window);
    window->show();
    window->CompleteStartUp();
    QCoreApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Transfer().TransferRunning(); }, kStuckMs))
        << "the first detection did not end";
    // Other programs' ports may be on the server as well: only the module's stay open.
    TCheckGroup *outputs = CheckGroupOutputMIDI();
    for (int i = 0; i < outputs->Count(); ++i) {
        outputs->SetChecked(i, outputs->Items()[i].contains(name));
        w.Connection().CheckGroupOutputMIDIItemClick(i);
    }
    TCheckGroup *inputs = w.Find<TCheckGroup>("CheckGroupInputMIDI");
    for (int i = 0; i < inputs->Count(); ++i) {
        inputs->SetChecked(i, inputs->Items()[i].contains(name));
        w.Connection().CheckGroupInputMIDIItemClick(i);
    }

    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Transfer().TransferRunning(); }, kStuckMs));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE)
        << "the dump of patch 63 ended the download";
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), tw::GeneratedPatch(0, n)) << n;
    EXPECT_EQ(NodeText(63), QStringLiteral("63 - loaded"));

    window.reset();
    tw::ResetMidiForTests();
    moduleProcess.terminate();
    EXPECT_TRUE(moduleProcess.waitForFinished(kStuckMs));
}

} // namespace
