// MIDI thru beside a loopback: a port that sends straight back what it gets, as the system's
// "Midi Through" does, or two interfaces cabled to each other. What the window sends reaches
// the loopback and the module once each and nothing comes round again; a keyboard on another
// input still plays the module.

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "midi/rtmidiservice.h"
#include "synth/midithru.h"
#include "synth/playback.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "windowfixture.h"
#include "windowprobe.h"

#include <gtest/gtest-spi.h>
#include <iostream>

namespace {

// How long a test through the JACK server waits at most for a transfer to end: far beyond what
// it takes, so that only a hang ends the wait.
constexpr int kJackWaitMs = 30000;

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

// Everything but SysEx: the channel messages and the System Reset.
Messages ShortOnly(const Messages &all) {
    Messages shorts;
    for (const Bytes &m : all)
        if (!m.empty() && m[0] != 0xF0)
            shorts.push_back(m);
    return shorts;
}

int LinesWith(const QPlainTextEdit *memo, const std::string &text) {
    return static_cast<int>(
        memo->toPlainText().split(QLatin1Char('\n')).count(QString::fromStdString(text)));
}

// What the window sends below, in order, on each of the two open outputs.
struct Played {
    Messages messages;
    void Add(const tw::ShortMessage &m) {
        Bytes b{m.status, m.data1, m.data2};
        if ((m.status & 0xF0) == 0xC0)
            b.resize(2);
        messages.push_back(b);
    }
    void Add(const Messages &more) { messages.insert(messages.end(), more.begin(), more.end()); }
};

// A click on tree node 9 (its patch is stored: only the program selection goes out), a test
// note, four steps of the melody and its stop. `settle` lets everything sent so far arrive.
// Returns what each open output was sent; the test note is read from what the module got.
Messages PlayTheWindow(const TWindowProbe &w, const std::function<void()> &settle,
                       const std::function<Messages()> &moduleGot) {
    Played played;
    QTreeWidget *tree = w.Find<QTreeWidget>("TreeViewPatches");
    tree->setCurrentItem(tree->topLevelItem(9));
    for (const Bytes &b : tw::BankAndProgramChangeBytes(0, 9))
        played.messages.push_back(b);
    settle();

    QTest::mouseClick(w.Find<QPushButton>("ButtonSendMIDINote"), Qt::LeftButton);
    settle();
    const Messages got = moduleGot();
    const uint8_t note = got.size() > played.messages.size() ? got[played.messages.size()][1] : 0;
    played.Add(tw::NoteOn(0, note, 127));
    played.Add(tw::NoteOff(0, note, 0));

    // The timer is stepped by hand: no event is handled between start and stop, so the real
    // one never fires.
    QTest::mouseClick(w.Find<QPushButton>("ButtonPlayMIDImelody"), Qt::LeftButton);
    int step = w.Playback().PlayStep();
    for (int i = 0; i < 4; ++i) {
        for (const tw::ShortMessage &m : tw::MelodyStepMessages(step, 0, 0))
            played.Add(m);
        step = tw::NextPlayStep(step, tw::kMelodySteps);
        emit w.Find<TEventTimer>("TimerMIDImelody")->Timer();
    }
    QTest::mouseClick(w.Find<QPushButton>("ButtonPlayMIDImelody"), Qt::LeftButton);
    for (const tw::ShortMessage &m : tw::SequenceStopNoteOffs(0))
        played.Add(m);
    played.Add(Messages{{0xB0, 0x78, 0x00}, {0xFF}});
    settle();
    return played.messages;
}

const Messages kKeyboard = {{0x90, 0x40, 0x64}, {0x80, 0x40, 0x40}, {0x90, 0x40, 0x64}};

class ThruTest : public WindowTest {
  protected:
    QPushButton *ButtonPlayMIDImelody() const { return Find<QPushButton>("ButtonPlayMIDImelody"); }
    TCheckGroup *CheckGroupOutputMIDI() const { return Find<TCheckGroup>("CheckGroupOutputMIDI"); }
    TCheckGroup *CheckGroupInputMIDI() const { return Find<TCheckGroup>("CheckGroupInputMIDI"); }

    // A loopback as the fourth port pair: what the program sends on its output comes back on
    // its input. It stops after a few hundred messages, so that a feedback loop fails the test
    // instead of running for ever.
    void AttachLoopback(const std::string &inputName, const std::string &outputName) {
        loopIn = service->AddInputPort(inputName);
        loopOut = service->AddOutputPort(outputName);
        service->SetOutputPeer(loopOut, [this](const Bytes &m) {
            if (++looped <= 300)
                service->FeedInput(loopIn, m);
        });
    }

    // The module, then the loopback, then a keyboard; the module found, the loopback's output
    // ticked by hand afterwards, all of it recorded from then on.
    TMainForm &OpenBesideLoopback(const std::string &inputName, const std::string &outputName) {
        AttachModule(0);
        AttachLoopback(inputName, outputName);
        keyboard = service->AddInputPort("Keyboard");
        TWindowProbe w(Open());
        Settle();
        EXPECT_EQ(w.State().DetectedInPort, module->InputIndex());
        EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
        ClickItem(CheckGroupOutputMIDI()->ItemBox(loopOut));
        EXPECT_TRUE(tw::MidiOutput().IsPortOpen(loopOut));
        service->SetRecording(true);
        service->ClearSent();
        return w.Form();
    }

    void Settle() {
        for (int i = 0; i < 3; ++i) {
            Deliver();
            QCoreApplication::processEvents();
        }
    }

    void DownloadFillsEverySlot(const TWindowProbe &w) {
        QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
        for (int i = 0; i < 100 && w.Transfer().TransferRunning(); ++i)
            Settle();
        for (uint16_t n = 0; n < 64; ++n)
            EXPECT_EQ(w.State().SXMem->Slot(n), module->Module().PatchDump(n)) << n;
        // The request went to the loopback too; its echo is no dump and is left alone.
        EXPECT_EQ(service->Sent(loopOut),
                  Messages{ToBytes(tw::SYSEXstr_DumpRequest_All_64_RAMpatches(
                      w.State().FamilyID, w.State().MidiChannel))});
        service->ClearSent();
    }

    static Bytes ToBytes(const std::string &text) {
        Bytes b;
        tw::SysExTextToStream(text, b);
        return b;
    }

    Messages ModuleGot() const { return ShortOnly(service->Sent(module->OutputIndex())); }
    Messages LoopbackGot() const { return ShortOnly(service->Sent(loopOut)); }

    int loopIn = -1;
    int loopOut = -1;
    int keyboard = -1;
    std::atomic<int> looped{0};
};

TEST_F(ThruTest, BesideMidiThroughEverythingArrivesOnceAndNothingComesRound) {
    const std::string name = "Midi Through:Midi Through Port-0 14:0";
    TWindowProbe w(OpenBesideLoopback(name, name));

    // Another program playing into "Midi Through" reaches the module, and is not sent back
    // into "Midi Through" (where it would come back as a message from there, again and again).
    service->FeedInput(loopIn, {0xC0, 0x0A});
    Settle();
    EXPECT_EQ(ModuleGot(), (Messages{{0xC0, 0x0A}}));
    EXPECT_EQ(LoopbackGot(), Messages{});
    service->ClearSent();

    DownloadFillsEverySlot(w);

    const Messages played = PlayTheWindow(
        w, [this] { Settle(); }, [this] { return ModuleGot(); });
    // Settle waits until the ports have nothing left to deliver: an echo passed on would
    // still be on its way, or have arrived.
    EXPECT_EQ(ModuleGot(), played);
    EXPECT_EQ(LoopbackGot(), played);
    service->ClearSent();

    for (const Bytes &m : kKeyboard)
        service->FeedInput(keyboard, m);
    Settle();
    EXPECT_EQ(ModuleGot(), kKeyboard) << "the key played twice reaches the module twice";
    EXPECT_EQ(LoopbackGot(), kKeyboard);

    EXPECT_EQ(LinesWith(MemoDataInputLog(), tw::EchoLogLine(name)), 1);
    EXPECT_EQ(LinesWith(MemoDataInputLog(), tw::EchoLogLine("Keyboard")), 0);
}

TEST_F(ThruTest, BesideACableLoopThatTheNamesDoNotShowTheEchoesStopAtOnce) {
    // Interface A's output is cabled to interface B's input.
    TWindowProbe w(OpenBesideLoopback("Interface B In", "Interface A Out"));
    DownloadFillsEverySlot(w);

    const Messages played = PlayTheWindow(
        w, [this] { Settle(); }, [this] { return ModuleGot(); });
    EXPECT_EQ(ModuleGot(), played);
    EXPECT_EQ(LoopbackGot(), played);
    service->ClearSent();

    for (const Bytes &m : kKeyboard)
        service->FeedInput(keyboard, m);
    Settle();
    EXPECT_EQ(ModuleGot(), kKeyboard);
    EXPECT_EQ(LoopbackGot(), kKeyboard);
    service->ClearSent();

    // A keyboard merged into the cable: once the input has shown that it echoes, what comes
    // in there goes round once and stops.
    service->FeedInput(loopIn, {0x90, 0x30, 0x50});
    Settle();
    EXPECT_EQ(ModuleGot(), (Messages{{0x90, 0x30, 0x50}}));
    EXPECT_EQ(LoopbackGot(), (Messages{{0x90, 0x30, 0x50}}));

    EXPECT_EQ(LinesWith(MemoDataInputLog(), tw::EchoLogLine("Interface B In")), 1);
}

// What a tonewright-module run with --log has received: one message a line, in hex digits.
class ModuleLog {
  public:
    explicit ModuleLog(QProcess &process) : process_(process) {}
    // Everything but SysEx since the last Clear.
    Messages Shorts() {
        Read();
        return ShortOnly(messages_);
    }
    bool Holds(const Bytes &message) {
        Read();
        return std::find(messages_.begin(), messages_.end(), message) != messages_.end();
    }
    void Clear() {
        Read();
        messages_.clear();
    }

  private:
    void Read() {
        text_ += process_.readAllStandardOutput().toStdString();
        size_t eol;
        while ((eol = text_.find('\n')) != std::string::npos) {
            Bytes m;
            for (size_t i = 0; i + 1 < eol; i += 2)
                m.push_back(static_cast<uint8_t>(std::stoi(text_.substr(i, 2), nullptr, 16)));
            messages_.push_back(m);
            text_.erase(0, eol + 1);
        }
    }
    QProcess &process_;
    std::string text_;
    Messages messages_;
};

int IndexOf(const QStringList &items, const std::string &name) {
    for (int i = 0; i < items.size(); ++i)
        if (items[i].contains(QString::fromStdString(name)))
            return i;
    return -1;
}

// Through the real stack: the window on RtMidi over the JACK server (scripts/test.sh starts
// one), tonewright-module as the module, tonewright-module --echo as the loopback, and a
// keyboard made here. Fails when there is no server.
// The dummy JACK driver drops a message now and then on a loaded machine (a cycle missed), and
// then a list comes out one short. The scenario runs again, up to three times, and says so; the
// failures of the last try are the test's. A loop or a lost echo fails every try.
TEST_F(ThruTest, ThroughJackBesideTonewrightModuleEcho) {
    auto once = [&](int attempt) {
        window.reset(); // what an earlier try left
        tw::ResetMidiForTests();
        const char *server = std::getenv("JACK_DEFAULT_SERVER");
        ASSERT_TRUE(tw::RtMidiService("jack").Started())
            << "no JACK server is running (JACK_DEFAULT_SERVER=" << (server ? server : "unset")
            << "); scripts/test.sh starts one, by hand: source scripts/jack.sh && jack_start";
        const std::string pid =
            std::to_string(QCoreApplication::applicationPid()) + "-" + std::to_string(attempt);
        const std::string moduleName = "twtest-thru-module-" + pid;
        const std::string loopName = "twtest-thru-loop-" + pid;
        const std::string keysName = "twtest-thru-keys-" + pid;
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/tonewright-module");
        auto start = [&](QProcess &p, const std::string &name, QStringList more) {
            p.start(program, QStringList{QStringLiteral("--midi-api"), QStringLiteral("jack"),
                                         QStringLiteral("--port-name"),
                                         QString::fromStdString(name), QStringLiteral("--log")} +
                                 more);
            return p.waitForStarted(5000);
        };
        QProcess moduleProcess, loopProcess;
        ASSERT_TRUE(start(moduleProcess, moduleName, {}));
        ASSERT_TRUE(start(loopProcess, loopName, {QStringLiteral("--echo")}));
        std::string error;
        auto keys = tw::RtMidiVirtualPorts::Open(
            "jack", keysName, [](const uint8_t *, size_t) {}, error);
        ASSERT_TRUE(keys) << error;
        bool up = false;
        for (int i = 0; i < 300 && !up; ++i) {
            tw::RtMidiService probe("jack");
            QStringList ins, outs;
            for (const std::string &n : probe.InputNames())
                ins << QString::fromStdString(n);
            for (const std::string &n : probe.OutputNames())
                outs << QString::fromStdString(n);
            up = IndexOf(ins, moduleName) >= 0 && IndexOf(ins, loopName) >= 0 &&
                 IndexOf(ins, keysName) >= 0 && IndexOf(outs, moduleName) >= 0 &&
                 IndexOf(outs, loopName) >= 0;
            if (!up)
                QThread::msleep(50);
        }
        ASSERT_TRUE(up) << "the ports did not appear: "
                        << moduleProcess.readAllStandardError().toStdString()
                        << loopProcess.readAllStandardError().toStdString();

        tw::SetMidiService(std::make_shared<tw::RtMidiService>("jack"));
        TMainFormOptions options;
        options.CollectionFile = CollectionFile();
        options.HistoryFolder = HistoryFolder();
        options.Dialogs = &dialogs;
        options.ProgramFolder = folder.path();
        // Real waits and timers: everything travels through the server, and a probe the
        // server has dropped ends with the detection's own timeout.
        tw::SetPauseHandler(nullptr);
        TEventTimer::SetClocksHeld(false);
        window = std::make_unique<TMainForm>(options);
        TWindowProbe w(*window);
        w.Form().show();
        w.Form().CompleteStartUp();
        // The detection probes every output on the server; the bound only ends a hang.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Transfer().TransferRunning(); }, kJackWaitMs))
            << "the first detection did not end";

        // Other programs' ports may be on the server too: only the three here stay open as
        // inputs, and the detection finds the module among all outputs.
        const QStringList ins = CheckGroupInputMIDI()->Items();
        const QStringList outs = CheckGroupOutputMIDI()->Items();
        const int moduleIn = IndexOf(ins, moduleName), loopIn = IndexOf(ins, loopName),
                  keysIn = IndexOf(ins, keysName);
        const int moduleOut = IndexOf(outs, moduleName), loopOut = IndexOf(outs, loopName);
        for (int i = 0; i < ins.size(); ++i) {
            CheckGroupInputMIDI()->SetChecked(i, i == moduleIn || i == loopIn || i == keysIn);
            w.Connection().CheckGroupInputMIDIItemClick(i);
        }
        QTest::mouseClick(w.Find<QPushButton>("ButtonDetectMIDIconnection"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Transfer().TransferRunning(); }, kJackWaitMs));
        ASSERT_EQ(w.State().DetectedInPort, moduleIn);
        ASSERT_EQ(w.State().DetectedOutPort, moduleOut);
        // The answer's window message closes the other outputs; the user ticks the loopback's
        // after.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !CheckGroupOutputMIDI()->Checked(loopOut); }, 5000));
        ClickItem(CheckGroupOutputMIDI()->ItemBox(loopOut));
        ASSERT_TRUE(tw::MidiOutput().IsPortOpen(loopOut));

        QTest::mouseClick(ButtonLoadAllPatches(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Transfer().TransferRunning(); }, 20000));
        for (uint16_t n = 0; n < 64; ++n)
            EXPECT_EQ(w.State().SXMem->Slot(n), tw::GeneratedPatch(0, n)) << n;

        ModuleLog moduleGot(moduleProcess), loopGot(loopProcess);
        moduleGot.Clear();
        loopGot.Clear();
        // Everything the window has sent has been round the loopback, through thru and on to the
        // module once a marker sent after it has: first round the loopback (it comes back as a
        // SysEx the window does not wait for, with its line in the input log), then to the module.
        auto unexpectedLines = [&] {
            return static_cast<int>(MemoDataInputLog()->toPlainText().count(
                QStringLiteral("--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED")));
        };
        const Bytes loopMarker{0xF0, 0x7D, 0x01, 0xF7};
        const Bytes moduleMarker{0xF0, 0x7D, 0x02, 0xF7};
        auto settle = [&] {
            QCoreApplication::processEvents(); // the note-off the test note has posted
            const int before = unexpectedLines();
            tw::MidiOutput().SendSysExStream(loopOut, loopMarker);
            EXPECT_TRUE(QTest::qWaitFor([&] { return unexpectedLines() > before; }, 10000))
                << "the marker did not come back from the loopback";
            tw::MidiOutput().SendSysExStream(moduleOut, moduleMarker);
            EXPECT_TRUE(QTest::qWaitFor([&] { return moduleGot.Holds(moduleMarker); }, 10000))
                << "the marker did not reach the module";
        };
        const Messages played = PlayTheWindow(w, settle, [&] { return moduleGot.Shorts(); });
        EXPECT_EQ(moduleGot.Shorts(), played);
        EXPECT_EQ(loopGot.Shorts(), played);

        moduleGot.Clear();
        loopGot.Clear();
        for (const Bytes &m : kKeyboard)
            keys->Send(m.data(), m.size());
        // The keys travel on their own: the markers go once thru has passed them on.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return moduleGot.Shorts().size() >= kKeyboard.size() &&
                       loopGot.Shorts().size() >= kKeyboard.size();
            },
            10000));
        settle();
        EXPECT_EQ(moduleGot.Shorts(), kKeyboard);
        EXPECT_EQ(loopGot.Shorts(), kKeyboard);
        EXPECT_EQ(LinesWith(MemoDataInputLog(), tw::EchoLogLine(ins[loopIn].toStdString())), 1);

        window.reset();
        tw::ResetMidiForTests();
        keys.reset();
        moduleProcess.terminate();
        loopProcess.terminate();
        EXPECT_TRUE(moduleProcess.waitForFinished(10000));
        EXPECT_TRUE(loopProcess.waitForFinished(10000));
    };
    constexpr int kTries = 3;
    for (int attempt = 1; attempt < kTries; ++attempt) {
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            once(attempt);
        }
        if (failures.size() == 0)
            return;
        std::cerr << "JACK: try " << attempt << " went wrong, asking again; first failure: "
                  << failures.GetTestPartResult(0).message() << std::endl;
    }
    once(kTries);
}

} // namespace
