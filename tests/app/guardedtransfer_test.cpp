// Transfers a musician can watch and trust: the progress bar and Cancel, the fetch of the
// patches a download left out, the backup before a write into a preset, the read-back after
// it, and the undo of the last write.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <optional>

#include "app/parts/midimonitor.h"
#include "app/parts/transferprogressview.h"
#include "app/parts/writeguard.h"
#include "files/history.h"
#include "synth/presetwriting.h"
#include "synth/readback.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

// The window on a pair of ports behind which a test's own module answers: `respond` is asked
// for each request the program sends and returns the dump to feed back, or nothing.
class GuardedTransferTest : public WindowTest {
  protected:
    QPushButton *ButtonLoadMissingPatches() const {
        return Find<QPushButton>("ButtonLoadMissingPatches");
    }
    QSpinBox *SpinEdit_TargetPatchNumber() const {
        return Find<QSpinBox>("SpinEdit_TargetPatchNumber");
    }
    QAction *Menu_Edit_UndoLastWrite() const { return Find<QAction>("Menu_Edit_UndoLastWrite"); }

    using Responder = std::function<std::optional<Bytes>(const Bytes &sent)>;

    void SetUp() override {
        WindowTest::SetUp();
        tw::SetPauseHandler([this](tw::PauseKind kind, int ms) {
            pauses.emplace_back(kind, ms);
            if (duringPause)
                duringPause(kind);
            if (kind == tw::PauseKind::Sleep)
                return;
            Answer();
            if (duringWait && kind == tw::PauseKind::ProcessEvents)
                duringWait();
        });
    }

    // Answers what has been sent since the last time, then lets everything be received.
    void Answer() {
        if (silentOut >= 0 && respond) {
            const Messages sent = service->Sent(silentOut);
            for (; answered < sent.size(); ++answered)
                if (std::optional<Bytes> answer = respond(sent[answered]))
                    service->FeedInput(silentIn, *answer);
        }
        Deliver();
        QCoreApplication::processEvents();
    }
    void Settle() {
        for (int i = 0; i < 3; ++i)
            Answer();
    }

    TMainForm &OpenOnPorts() {
        silentIn = service->AddInputPort("Test In");
        silentOut = service->AddOutputPort("Test Out");
        TMainForm &w = Open();
        emit TimerTimeout()->Timer(); // nobody answers the detection
        Settle();
        service->SetRecording(true);
        service->ClearSent();
        dialogs.Clear();
        return w;
    }

    TMainForm &OpenOnModule() {
        AttachModule(0);
        TMainForm &w = Open();
        WaitForDetection();
        service->SetRecording(true);
        service->ClearSent();
        dialogs.Clear();
        return w;
    }

    QProgressBar *Bar() const { return Find<QProgressBar>("ProgressTransfer"); }
    QStringList Backups() const {
        return QDir(HistoryFolder()).entryList(QStringList{QStringLiteral("*.syx")}, QDir::Files);
    }

    Responder respond;
    std::size_t answered = 0;
    std::function<void()> duringWait;
    // Called at the start of every pause and wait, before anything is handled in it.
    std::function<void(tw::PauseKind)> duringPause;
    int silentIn = -1;
    int silentOut = -1;
};

Bytes Patch(int sound, int preset) {
    Bytes dump = tw::GeneratedPatch(0, sound);
    dump[8] = static_cast<uint8_t>(preset);
    return dump;
}

// The download shows the bar, which names the patch the tree highlights; Cancel ends it with
// what has come kept, the dumps the module still sends fill their empty slots (with a line in
// the input log), and "Load missing patches" is offered for the empty slots.
TEST_F(GuardedTransferTest, ADownloadShowsItsProgressAndCancelKeepsWhatHasCome) {
    TWindowProbe w(OpenOnPorts());
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_FALSE(ButtonLoadMissingPatches()->isEnabled());

    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    EXPECT_TRUE(Bar()->isVisible());
    EXPECT_TRUE(ButtonCancelTransfer()->isVisible());
    EXPECT_EQ(Bar()->accessibleName(), QStringLiteral("Transfer progress"));
    EXPECT_TRUE(Bar()->text().startsWith(QStringLiteral("0 of 64 patches, about ")))
        << Bar()->text().toStdString();
    for (int n = 0; n < 10; ++n) {
        service->FeedInput(silentIn, Patch(n, n));
        Settle();
        // The bar and the tree follow the last dump stored.
        EXPECT_TRUE(Bar()->text().startsWith(QStringLiteral("Patch %1 loaded, ").arg(n)))
            << Bar()->text().toStdString();
        EXPECT_EQ(TreeViewPatches()->currentItem(), TreeViewPatches()->topLevelItem(n));
    }
    EXPECT_EQ(Bar()->value(), 10);

    QTest::mouseClick(ButtonCancelTransfer(), Qt::LeftButton);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_FALSE(ButtonCancelTransfer()->isVisible());
    EXPECT_TRUE(EditMidiMonIn()->isVisible());
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_FALSE(w.Transfer().TransferRunning());
    EXPECT_FALSE(TimerTimeout()->Enabled());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_TRUE(ButtonLoadMissingPatches()->isEnabled());
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), Patch(n, n)) << n;

    // The module goes on with its bank: its dumps are its presets still.
    service->ClearSent();
    service->FeedInput(silentIn, Patch(10, 10));
    service->FeedInput(silentIn, Patch(99, 5)); // slot 5 holds the dump that came before
    Settle();
    EXPECT_EQ(w.State().SXMem->Slot(10), Patch(10, 10));
    EXPECT_EQ(TreeViewPatches()->topLevelItem(10)->text(0), QStringLiteral("10 - loaded"));
    EXPECT_EQ(w.State().SXMem->Slot(5), Patch(5, 5));
    EXPECT_EQ(Lines(MemoDataInputLog()).mid(1),
              (QStringList{QString::fromStdString(tw::LateBankDumpLogLine(10)),
                           QString::fromStdString(tw::UnexpectedSysExLogLine(0))}));
    // The highlight stays, so nothing is selected on the module in the middle of its bank.
    EXPECT_EQ(TreeViewPatches()->currentItem(), nullptr);
    EXPECT_TRUE(service->Sent(silentOut).empty());

    // Escape cancels as well; a download that ends by its timeout hides the bar too.
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    ASSERT_TRUE(Bar()->isVisible());
    w.Form().activateWindow();
    QTest::keyClick(&w.Form(), Qt::Key_Escape);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_FALSE(w.Transfer().TransferRunning());
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    emit TimerTimeout()->Timer();
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_TRUE(ButtonLoadMissingPatches()->isEnabled());
}

// "Load missing patches" asks for the empty slots alone, one by one, and stops at the first
// that does not come, saying which; a download that leaves no gap does not offer it.
TEST_F(GuardedTransferTest, LoadMissingFetchesTheEmptySlotsAndStopsAtTheFirstSilentOne) {
    TWindowProbe w(OpenOnPorts());
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    for (int n = 0; n < 64; ++n)
        if (n != 5 && n != 20 && n != 30)
            service->FeedInput(silentIn, Patch(n, n));
    Settle();
    emit TimerTimeout()->Timer(); // patch 63 came, but not 5, 20, 30: silence ends it
    Settle();
    ASSERT_TRUE(ButtonLoadMissingPatches()->isEnabled());

    respond = [](const Bytes &m) -> std::optional<Bytes> {
        if (m.size() == 10 && m[7] == 0x01 && m[8] != 20)
            return Patch(100 + m[8], m[8]);
        return std::nullopt;
    };
    service->ClearSent();
    answered = 0;
    bool barShown = false;
    duringWait = [&] { barShown = barShown || Bar()->isVisible(); };
    QTest::mouseClick(ButtonLoadMissingPatches(), Qt::LeftButton);
    EXPECT_TRUE(barShown);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(service->Sent(silentOut), (Messages{PresetRequest(5), PresetRequest(20)}));
    EXPECT_EQ(w.State().SXMem->Slot(5), Patch(105, 5));
    EXPECT_EQ(TreeViewPatches()->topLevelItem(5)->text(0), QStringLiteral("5 - loaded"));
    EXPECT_TRUE(w.State().SXMem->Slot(20).empty());
    EXPECT_EQ(dialogs.Messages,
              QStringList{QString::fromStdString(tw::MissingPatchStopText(20, 2))});
    EXPECT_TRUE(ButtonLoadMissingPatches()->isEnabled()) << "20 and 30 still missing";

    // Once every slot is in, the button has nothing left to do.
    respond = [](const Bytes &m) -> std::optional<Bytes> {
        if (m.size() == 10 && m[7] == 0x01)
            return Patch(100 + m[8], m[8]);
        return std::nullopt;
    };
    QTest::mouseClick(ButtonLoadMissingPatches(), Qt::LeftButton);
    EXPECT_TRUE(tw::MissingPatches(*w.State().SXMem).empty());
    EXPECT_FALSE(ButtonLoadMissingPatches()->isEnabled());
}

// "Load missing patches" right after a Cancel, while the module still sends the rest of its
// bank: the window first waits, through the wait helper, until nothing has come for a second,
// those dumps filling their slots meanwhile, and then asks for what is still missing alone.
TEST_F(GuardedTransferTest, LoadMissingRightAfterCancelWaitsForTheModuleToFallSilent) {
    TWindowProbe w(OpenOnPorts());
    QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
    for (int n = 0; n < 13; ++n)
        service->FeedInput(silentIn, Patch(n, n));
    Settle();
    QTest::mouseClick(ButtonCancelTransfer(), Qt::LeftButton);
    ASSERT_TRUE(ButtonLoadMissingPatches()->isEnabled());

    respond = [](const Bytes &m) -> std::optional<Bytes> {
        if (m.size() == 10 && m[7] == 0x01)
            return Patch(200 + m[8], m[8]);
        return std::nullopt;
    };
    service->ClearSent();
    answered = 0;
    int next = 13;     // the module's bank goes on: one more dump at each wait, up to 40
    int silentMs = 0;  // waited after the last of them, until the first request went out
    QStringList texts; // what the bar said, with the node highlighted then
    duringWait = [&] {
        if (Bar()->isVisible())
            texts << Bar()->text().section(QLatin1Char(','), 0, 0);
        if (next <= 40) {
            service->FeedInput(silentIn, Patch(next, next));
            ++next;
        } else if (service->Sent(silentOut).empty()) {
            silentMs += pauses.back().second;
        }
    };
    pauses.clear();
    QTest::mouseClick(ButtonLoadMissingPatches(), Qt::LeftButton);
    duringWait = nullptr;

    for (int n = 13; n <= 40; ++n) {
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), Patch(n, n)) << n;
        EXPECT_EQ(TreeViewPatches()->topLevelItem(n)->text(0),
                  QString::number(n) + QStringLiteral(" - loaded"));
    }
    Messages asked;
    for (int n = 41; n < 64; ++n) {
        EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(n)), Patch(200 + n, n)) << n;
        asked.push_back(PresetRequest(n));
    }
    EXPECT_EQ(service->Sent(silentOut), asked);
    EXPECT_TRUE(dialogs.Messages.isEmpty())
        << dialogs.Messages.join(QLatin1Char('|')).toStdString();
    EXPECT_GE(silentMs, 1000);
    EXPECT_LT(silentMs, 1100);
    for (const auto &[kind, ms] : pauses)
        EXPECT_TRUE(kind == tw::PauseKind::ProcessEvents && ms <= 10) << ms;
    // The bar was there all along and named each patch as it came.
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.contains(QStringLiteral("Patch 40 loaded")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Patch 62 loaded"))) << "fetched on its own";
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_FALSE(ButtonLoadMissingPatches()->isEnabled());
    EXPECT_FALSE(w.Transfer().TransferRunning());
}

// Patch 5 sent to preset 12: what 12 held goes into the history first, and what it holds after
// is read back. Whatever the module answers, the dump goes out once and nothing in the store
// is lost; the slot takes the answer only when it is preset 12's dump. Where no module answers
// the backup's fetch, the write says so at once and sends nothing more.
TEST_F(GuardedTransferTest, AWriteIsReadBackAndEachAnswerIsSaid) {
    const Bytes held = Patch(150, 12); // what preset 12 held before
    const Bytes patch5 = Patch(160, 5);
    Bytes sent = patch5;
    sent[8] = 12;
    Bytes changed = sent;
    for (size_t i : {20u, 40u, 60u})
        changed[i] ^= 0x01;
    Bytes other = sent;
    other[8] = 13;

    struct Case {
        const char *what;
        // The answer to the read-back (nullopt: none); the backup's fetch gets `held`.
        std::optional<Bytes> readBack;
        bool echoEverything; // the input sends back whatever goes out (a loopback)
        bool silent;         // nothing answers at all
        QString said;
        bool shownAsWarning;
        Bytes slotAfter;
        QString status; // the bottom strip's status field
    };
    const QString notWritten =
        QStringLiteral("No answer from the module: preset 12 was not written");
    const Case cases[] = {
        {"verified", sent, false, false, QStringLiteral("Preset 12 verified"), false, sent,
         QStringLiteral("Preset 12 written and verified")},
        {"three bytes differ", changed, false, false,
         QStringLiteral("Preset 12 holds something else than was sent: 3 bytes differ"), true,
         changed, QStringLiteral("Preset 12 written, not verified: 3 bytes differ")},
        {"another preset", other, false, false,
         QStringLiteral("Preset 12 not verified: the module answered with the dump of preset 13 "
                        "(1 byte differs)"),
         true, sent, QStringLiteral("Preset 12 written, not verified: preset 13 answered")},
        {"no answer to the read-back", std::nullopt, false, false,
         QStringLiteral("Preset 12 not verified: the module did not answer the read-back"), true,
         sent, QStringLiteral("Preset 12 written, not verified: no answer")},
        // The copy is still made in the store, as without an output: nothing is lost.
        {"no module", std::nullopt, false, true, notWritten, true, sent,
         QStringLiteral("Preset 12 not written: no answer")},
        {"a loopback only", std::nullopt, true, false, notWritten, true, sent,
         QStringLiteral("Preset 12 not written: no answer")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        service = std::make_shared<tw::InMemoryMidiService>();
        answered = 0;
        silentIn = silentOut = -1;
        respond = nullptr;
        QDir(HistoryFolder()).removeRecursively();
        TWindowProbe w(OpenOnPorts());
        int requests = 0;
        respond = [&](const Bytes &m) -> std::optional<Bytes> {
            if (c.echoEverything)
                return m;
            if (c.silent || m.size() != 10 || m[7] != 0x01)
                return std::nullopt;
            return ++requests == 1 ? std::optional<Bytes>(held) : c.readBack;
        };
        w.State().SXMem->FillSlot(5, patch5);
        w.State().CurrentPatchNr = 5;
        w.Transfer().EndTransfer();
        SpinEdit_TargetPatchNumber()->setValue(12);
        pauses.clear();
        QTest::mouseClick(ButtonSendRAMpatchToPresetNr(), Qt::LeftButton);

        const bool written = !c.silent && !c.echoEverything;
        const Messages expected = written ? Messages{PresetRequest(12), sent, PresetRequest(12)}
                                          : Messages{PresetRequest(12)};
        EXPECT_EQ(service->Sent(silentOut), expected);
        if (!written) {
            int waited = 0;
            for (const auto &[kind, ms] : pauses)
                waited += kind == tw::PauseKind::ProcessEvents ? ms : 0;
            EXPECT_EQ(waited, kWriteGuardWaitMs) << "the backup's fetch alone waits";
        }
        EXPECT_EQ(Lines(MemoDataOutputLog()).back(), c.said);
        EXPECT_EQ(dialogs.Messages, c.shownAsWarning ? QStringList{c.said} : QStringList{});
        EXPECT_EQ(w.State().SXMem->Slot(12), c.slotAfter);
        EXPECT_EQ(w.State().SXMem->Slot(5), patch5);
        EXPECT_EQ(Backups().size(), written ? 1 : 0);
        EXPECT_FALSE(w.Transfer().TransferRunning());
        EXPECT_TRUE(ButtonSendRAMpatchToPresetNr()->isEnabled());
        // The verdict in the status field, a warning in the warning colour, the whole text in
        // its tool tip; the next text there is in the usual colour again.
        QLineEdit *status = EditMidiMonIn();
        EXPECT_EQ(status->text(), c.status);
        EXPECT_TRUE(status->isVisible());
        EXPECT_EQ(status->toolTip(), c.said);
        EXPECT_EQ(status->palette().color(QPalette::Text) == TMidiMonitor::WarningColour(),
                  c.shownAsWarning);
        if (c.shownAsWarning && c.readBack) {
            ButtonSysExDumpRequestSinglePatch()->click();
            Settle();
            EXPECT_NE(status->text(), c.status);
            EXPECT_NE(status->palette().color(QPalette::Text), TMidiMonitor::WarningColour());
            EXPECT_TRUE(status->toolTip().isEmpty());
        }
        dialogs.Clear();
        window.reset();
        tw::ResetMidiForTests();
    }
}

// No module answers the ports: every guarded write stops at the backup's fetch, says at once
// that the preset was not written, and sends and waits for nothing more. What the store is
// asked for stays in the store (a copied patch, a loaded file), as without an output.
TEST_F(GuardedTransferTest, AWriteThatNoModuleAnswersIsNotSentAndSaysSoAtOnce) {
    TWindowProbe w(OpenOnPorts());
    const Bytes patch5 = Patch(160, 5);
    w.State().SXMem->FillSlot(5, patch5);
    Bytes file = Patch(170, 0);
    const QString path = folder.filePath(QStringLiteral("lead.syx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char *>(file.data()), static_cast<qint64>(file.size()));
    }
    struct Case {
        const char *what;
        int preset;
        std::function<void()> write;
        bool intoStore; // the slot takes what was to be written
    };
    const Case cases[] = {
        {"Save edited Sound to RAM Preset No. ..", 63,
         [&] {
             ButtonSaveSoundToPresetNr()->setEnabled(true); // as an edit enables it
             QTest::mouseClick(ButtonSaveSoundToPresetNr(), Qt::LeftButton);
         },
         false},
        {"Send / copy actual RAM preset to ..", 12,
         [&] {
             w.State().CurrentPatchNr = 5;
             w.Transfer().EndTransfer();
             SpinEdit_TargetPatchNumber()->setValue(12);
             QTest::mouseClick(ButtonSendRAMpatchToPresetNr(), Qt::LeftButton);
         },
         true},
        {"Copy ROM patch to Synth RAM ..", 7,
         [&] {
             Edit_CopyFromROM()->setText(QStringLiteral("100"));
             SpinEdit_CopyToRAM()->setValue(7);
             QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);
         },
         false},
        {"a .syx file loaded into the current patch", 9,
         [&] {
             w.State().CurrentPatchNr = 9;
             w.SyxLoading().LoadSyxFile(path);
         },
         true},
        {"a patch of the Library page sent to a preset", 20,
         [&] { w.SyxLoading().LoadSyxDump(path, file, 20); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes slotBefore = w.State().SXMem->Slot(static_cast<uint16_t>(c.preset));
        service->ClearSent();
        dialogs.Clear();
        pauses.clear();
        c.write();
        Settle();

        const QString said =
            QStringLiteral("No answer from the module: preset %1 was not written").arg(c.preset);
        EXPECT_EQ(service->Sent(silentOut), Messages{PresetRequest(c.preset)});
        EXPECT_EQ(dialogs.Messages, QStringList{said});
        EXPECT_EQ(Lines(MemoDataOutputLog()).back(), said);
        int waited = 0;
        for (const auto &[kind, ms] : pauses)
            waited += kind == tw::PauseKind::ProcessEvents ? ms : 0;
        EXPECT_EQ(waited, kWriteGuardWaitMs) << "the backup's fetch alone waits";
        if (c.intoStore)
            EXPECT_TRUE(w.State().SXMem->HasDump(static_cast<uint16_t>(c.preset)));
        else
            EXPECT_EQ(w.State().SXMem->Slot(static_cast<uint16_t>(c.preset)), slotBefore);
        EXPECT_TRUE(Backups().isEmpty());
        EXPECT_FALSE(w.Transfer().TransferRunning());
        EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
        EXPECT_EQ(EditMidiMonIn()->text(),
                  QStringLiteral("Preset %1 not written: no answer").arg(c.preset));
        EXPECT_EQ(EditMidiMonIn()->palette().color(QPalette::Text), TMidiMonitor::WarningColour());
    }
}

// "Save edited Sound to RAM Preset No. .." when the module sends its preset but not its edited
// sound: the store goes out, and what it wrote cannot be compared, which is said.
TEST_F(GuardedTransferTest, AStoreWhoseEditedSoundDidNotComeIsNotVerified) {
    TWindowProbe w(OpenOnPorts());
    respond = [](const Bytes &m) -> std::optional<Bytes> {
        if (m.size() == 10 && m[7] == 0x01)
            return Patch(150, m[8]);
        return std::nullopt; // no edit buffer
    };
    w.Transfer().EndTransfer();
    ButtonSaveSoundToPresetNr()->setEnabled(true); // as an edit enables it
    QTest::mouseClick(ButtonSaveSoundToPresetNr(), Qt::LeftButton);

    EXPECT_EQ(service->Sent(silentOut).back(),
              Bytes({0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x07, 0x00, 0xF7}))
        << "the store command";
    const QString said = QString::fromStdString(tw::ReadBackText(tw::NothingToCompare(63)));
    EXPECT_EQ(EditMidiMonIn()->text(),
              QStringLiteral("Preset 63 written, not verified: no edited sound"));
    EXPECT_EQ(EditMidiMonIn()->palette().color(QPalette::Text), TMidiMonitor::WarningColour());
    EXPECT_EQ(dialogs.Messages, QStringList{said});
    EXPECT_EQ(Lines(MemoDataOutputLog()).back(), said);
    EXPECT_FALSE(w.Transfer().TransferRunning());
}

// The virtual module's preset 12 is written over by mistake: the undo puts back what it held,
// reads it back and takes the backup out of the history; with none left it says so.
TEST_F(GuardedTransferTest, UndoPutsTheNewestBackupBackIntoItsPreset) {
    TWindowProbe w(OpenOnModule());
    EXPECT_TRUE(w.Find<QMenu>("Menu_Edit")->menuAction()->isVisible());
    EXPECT_TRUE(w.Find<QMenu>("PopupMenuTreeView")->actions().contains(Menu_Edit_UndoLastWrite()));
    const Bytes before = module->Module().PatchDump(12);
    w.State().SXMem->FillSlot(5, Patch(160, 5));
    w.State().CurrentPatchNr = 5;
    w.Transfer().EndTransfer();
    SpinEdit_TargetPatchNumber()->setValue(12);
    QTest::mouseClick(ButtonSendRAMpatchToPresetNr(), Qt::LeftButton);
    ASSERT_NE(module->Module().PatchDump(12), before);
    ASSERT_EQ(Backups().size(), 1);
    EXPECT_TRUE(Backups().front().endsWith(QStringLiteral(" preset 12.syx")))
        << Backups().front().toStdString();
    EXPECT_EQ(Lines(MemoDataOutputLog()).back(), QStringLiteral("Preset 12 verified"));

    service->ClearSent();
    Menu_Edit_UndoLastWrite()->trigger();
    Deliver();
    EXPECT_EQ(module->Module().PatchDump(12), before);
    EXPECT_EQ(w.State().SXMem->Slot(12), before);
    EXPECT_EQ(service->Sent(module->OutputIndex()), (Messages{before, PresetRequest(12)}));
    EXPECT_EQ(Lines(MemoDataOutputLog()).back(), QStringLiteral("Preset 12 verified"));
    EXPECT_EQ(EditMidiMonIn()->text(), QStringLiteral("Preset 12 written and verified"));
    EXPECT_TRUE(Backups().isEmpty());
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_FALSE(w.Transfer().TransferRunning());

    Menu_Edit_UndoLastWrite()->trigger();
    EXPECT_EQ(dialogs.Messages,
              QStringList{QStringLiteral("The history holds no write to the module to undo.")});
    w.Find<QAction>("Menu_Edit_OpenHistoryFolder")->trigger();
    EXPECT_EQ(dialogs.Urls, QStringList{QUrl::fromLocalFile(HistoryFolder()).toString()});
}

// A history folder that cannot be made: the backup is not kept and that is said, but the write
// goes on and is read back.
TEST_F(GuardedTransferTest, AHistoryThatCannotBeWrittenIsSaidAndTheWriteGoesOn) {
    QFile blocker(HistoryFolder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TWindowProbe w(OpenOnModule());
    w.State().SXMem->FillSlot(5, Patch(160, 5));
    w.State().CurrentPatchNr = 5;
    w.Transfer().EndTransfer();
    SpinEdit_TargetPatchNumber()->setValue(12);
    QTest::mouseClick(ButtonSendRAMpatchToPresetNr(), Qt::LeftButton);
    Deliver();

    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_TRUE(
        dialogs.Messages[0].startsWith(QStringLiteral("The backup of preset 12 cannot be kept")))
        << dialogs.Messages[0].toStdString();
    EXPECT_TRUE(dialogs.Messages[0].endsWith(QStringLiteral("The write to the module goes on.")));
    EXPECT_EQ(module->Module().PatchDump(12), w.State().SXMem->Slot(12));
    EXPECT_EQ(Lines(MemoDataOutputLog()).back(), QStringLiteral("Preset 12 verified"));
}

// Cancel in the middle of a ROM copy: the copy stops after the step under way and the controls
// come back; the preset's earlier patch stays in its slot.
TEST_F(GuardedTransferTest, CancelStopsARomCopy) {
    TWindowProbe w(OpenOnModule());
    const Bytes earlier = Patch(200, 7);
    w.State().SXMem->FillSlot(7, earlier);
    Edit_CopyFromROM()->setText(QStringLiteral("100"));
    SpinEdit_CopyToRAM()->setValue(7);
    bool barShown = false;
    duringWait = [&] {
        if (!barShown && Bar()->isVisible()) {
            barShown = true;
            QTest::mouseClick(ButtonCancelTransfer(), Qt::LeftButton);
        }
    };
    QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);
    duringWait = nullptr;
    Deliver();

    EXPECT_TRUE(barShown);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_EQ(w.State().SXMem->Slot(7), earlier);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
    EXPECT_FALSE(w.Transfer().TransferRunning());
    EXPECT_TRUE(ButtonCopyFromROMtoRAM()->isEnabled());
    // No named dump went back, and nothing was read back.
    for (const Bytes &m : service->Sent(module->OutputIndex()))
        EXPECT_NE(m.size(), tw::DumpSize);
}

// Cancel pressed while the ROM copy pauses for the module's storing: the press is heard in the
// pause, which ends with it; the copy sends nothing more (no request for what was stored, no
// named dump, no read-back) and the controls come back.
TEST_F(GuardedTransferTest, CancelDuringAPauseEndsItAndNothingMoreIsSent) {
    TWindowProbe w(OpenOnModule());
    const Bytes earlier = Patch(200, 7);
    w.State().SXMem->FillSlot(7, earlier);
    Edit_CopyFromROM()->setText(QStringLiteral("100"));
    SpinEdit_CopyToRAM()->setValue(7);
    pauses.clear();
    std::optional<size_t> pressedIn; // the pause during which Cancel was pressed
    size_t sentBeforePress = 0;
    duringPause = [&](tw::PauseKind kind) {
        if (pressedIn || kind == tw::PauseKind::ProcessEvents || !Bar()->isVisible())
            return;
        pressedIn = pauses.size() - 1;
        sentBeforePress = service->Sent(module->OutputIndex()).size();
        // The press reaches the window as the user's would: as an event, while the pause runs.
        QMetaObject::invokeMethod(
            &w.Form(), [&] { QTest::mouseClick(ButtonCancelTransfer(), Qt::LeftButton); },
            Qt::QueuedConnection);
    };
    QTest::mouseClick(ButtonCopyFromROMtoRAM(), Qt::LeftButton);
    duringPause = nullptr;
    Deliver();

    ASSERT_TRUE(pressedIn);
    EXPECT_EQ(pauses[*pressedIn], std::make_pair(tw::PauseKind::UntilCancelled, tw::kModuleStoreMs))
        << "the pause after the store command";
    EXPECT_EQ(pauses.size(), *pressedIn + 1) << "the copy pauses and waits no more";
    EXPECT_EQ(service->Sent(module->OutputIndex()).size(), sentBeforePress);
    EXPECT_FALSE(Bar()->isVisible());
    EXPECT_FALSE(w.Transfer().TransferRunning());
    EXPECT_TRUE(ButtonCopyFromROMtoRAM()->isEnabled());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_EQ(w.State().SXMem->Slot(7), earlier);
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}

} // namespace
