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

namespace {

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
Messages PlayTheWindow(TMainForm &w, const std::function<void()> &settle,
                       const std::function<Messages()> &moduleGot) {
    Played played;
    w.TreeViewPatches->setCurrentItem(w.TreeViewPatches->topLevelItem(9));
    for (const Bytes &b : tw::BankAndProgramChangeBytes(0, 9))
        played.messages.push_back(b);
    settle();

    QTest::mouseClick(w.ButtonSendMIDINote, Qt::LeftButton);
    settle();
    const Messages got = moduleGot();
    const uint8_t note = got.size() > played.messages.size() ? got[played.messages.size()][1] : 0;
    played.Add(tw::NoteOn(0, note, 127));
    played.Add(tw::NoteOff(0, note, 0));

    // The timer is stepped by hand: no event is handled between start and stop, so the real
    // one never fires.
    QTest::mouseClick(w.ButtonPlayMIDImelody, Qt::LeftButton);
    int step = w.PlayStep;
    for (int i = 0; i < 4; ++i) {
        for (const tw::ShortMessage &m : tw::MelodyStepMessages(step, 0, 0))
            played.Add(m);
        step = tw::NextPlayStep(step, tw::kMelodySteps);
        emit w.TimerMIDImelody->Timer();
    }
    QTest::mouseClick(w.ButtonPlayMIDImelody, Qt::LeftButton);
    for (const tw::ShortMessage &m : tw::SequenceStopNoteOffs(0))
        played.Add(m);
    played.Add(Messages{{0xB0, 0x78, 0x00}, {0xFF}});
    settle();
    return played.messages;
}

const Messages kKeyboard = {{0x90, 0x40, 0x64}, {0x80, 0x40, 0x40}, {0x90, 0x40, 0x64}};

class ThruTest : public WindowTest {
  protected:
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
        TMainForm &w = Open();
        Settle();
        EXPECT_EQ(w.DetectedInPort, module->InputIndex());
        EXPECT_EQ(w.DetectedOutPort, module->OutputIndex());
        ClickItem(w.CheckGroupOutputMIDI->ItemBox(loopOut));
        EXPECT_TRUE(tw::MidiOutput().IsPortOpen(loopOut));
        service->SetRecording(true);
        service->ClearSent();
        return w;
    }

    void Settle() {
        for (int i = 0; i < 3; ++i) {
            Deliver();
            QCoreApplication::processEvents();
        }
    }

    void DownloadFillsEverySlot(TMainForm &w) {
        QTest::mouseClick(w.ButtonLoadAllPatches, Qt::LeftButton);
        for (int i = 0; i < 100 && w.TransferRunning(); ++i)
            Settle();
        for (uint16_t n = 0; n < 64; ++n)
            EXPECT_EQ(w.SXMem->Slot(n), module->Module().PatchDump(n)) << n;
        // The request went to the loopback too; its echo is no dump and is left alone.
        EXPECT_EQ(service->Sent(loopOut),
                  Messages{ToBytes(
                      tw::SYSEXstr_DumpRequest_All_64_RAMpatches(w.FamilyID, w.MidiChannel))});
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
    TMainForm &w = OpenBesideLoopback(name, name);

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

    EXPECT_EQ(LinesWith(w.MemoDataInputLog, tw::EchoLogLine(name)), 1);
    EXPECT_EQ(LinesWith(w.MemoDataInputLog, tw::EchoLogLine("Keyboard")), 0);
}

TEST_F(ThruTest, BesideACableLoopThatTheNamesDoNotShowTheEchoesStopAtOnce) {
    // Interface A's output is cabled to interface B's input.
    TMainForm &w = OpenBesideLoopback("Interface B In", "Interface A Out");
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

    EXPECT_EQ(LinesWith(w.MemoDataInputLog, tw::EchoLogLine("Interface B In")), 1);
}

} // namespace
