// Finding the ports that reach the module, MIDI thru from other inputs, and the channel, with
// the virtual module on the in-memory service among other ports.

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <chrono>
#include <optional>

#include "app/widgets/checkgroup.h"
#include "app/widgets/eventtimer.h"
#include "app/window/settings.h"
#include "midi/midilog.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "windowfixture.h"
#include "windowprobe.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

Bytes Probe(uint8_t port) {
    return {0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x01, port, 0xF7};
}

class ConnectionTest : public WindowTest {
  protected:
    TCheckGroup *CheckGroupOutputMIDI() const { return Find<TCheckGroup>("CheckGroupOutputMIDI"); }
    TCheckGroup *CheckGroupInputMIDI() const { return Find<TCheckGroup>("CheckGroupInputMIDI"); }

    void SetUp() override {
        WindowTest::SetUp();
        service->SetRecording(true);
    }
    void Settle() {
        for (int i = 0; i < 3; ++i) {
            Deliver();
            QCoreApplication::processEvents();
        }
    }
    // Three outputs, the module on the second: a keyboard's pair, the module, and the software
    // synthesizer that Windows lists (opened by nothing but the detection).
    TMainForm &OpenThreeOutputs() {
        keyboardIn = service->AddInputPort("Keyboard In");
        service->AddOutputPort("Interface Out");
        AttachModule(0);
        wavetable = service->AddOutputPort("Microsoft GS Wavetable Synth");
        TMainForm &w = Open();
        Settle();
        return w;
    }
    int keyboardIn = -1;
    int wavetable = -1;
    int otherInput = -1;
    std::optional<bool> othersOpenAtProbe; // written on the service's thread, read after Settle
};

TEST_F(ConnectionTest, ThreeOutputsWithTheModuleOnTheSecondKeepOnlyThatOne) {
    TWindowProbe w(OpenThreeOutputs());
    ASSERT_EQ(module->OutputIndex(), 1);
    ASSERT_EQ(wavetable, 2);

    EXPECT_EQ(service->Sent(0), Messages{Probe(0)});
    EXPECT_EQ(service->Sent(1), Messages{Probe(1)});
    // The answer was handled after the request on output 1: the loop sends on output 2 and
    // then sees it.
    EXPECT_EQ(service->Sent(2), Messages{Probe(2)});
    EXPECT_EQ(TimerTimeout()->Interval(), 3 * 75 + 100 + 250);

    EXPECT_FALSE(tw::MidiOutput().IsPortOpen(0));
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(1));
    EXPECT_FALSE(tw::MidiOutput().IsPortOpen(2));
    EXPECT_FALSE(CheckGroupOutputMIDI()->Checked(0));
    EXPECT_TRUE(CheckGroupOutputMIDI()->Checked(1));
    EXPECT_FALSE(CheckGroupOutputMIDI()->Checked(2));
    EXPECT_TRUE(tw::MidiInput().IsPortOpen(keyboardIn)) << "the inputs stay as they are";
    EXPECT_EQ(w.State().DetectedOutPort, 1);
    EXPECT_EQ(w.State().DetectedInPort, module->InputIndex());
    EXPECT_FALSE(w.Transfer().DetectingConnection());
    EXPECT_FALSE(w.Transfer().SysExReceived());
    EXPECT_TRUE(
        EditMidiMonIn()->text().startsWith(QStringLiteral("WM_MIDI_IO_DETECTED received at ")));
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    for (uint16_t n = 0; n < 64; ++n)
        EXPECT_TRUE(w.State().SXMem->Slot(n).empty()) << "the answer is not stored";
    EXPECT_EQ(pauses.back(), (std::pair<tw::PauseKind, int>{tw::PauseKind::Sleep, 75}));

    // A later answer (a second module on the same request) is no patch for the store.
    service->FeedInput(module->InputIndex(), tw::GeneratedPatch(0, 1));
    Settle();
    EXPECT_TRUE(w.State().SXMem->Slot(w.State().CurrentPatchNr).empty());

    // The lists stay the user's: unticking closes at once, ticking opens again.
    ClickItem(CheckGroupOutputMIDI()->ItemBox(0));
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(0));
    ClickItem(CheckGroupOutputMIDI()->ItemBox(0));
    EXPECT_FALSE(tw::MidiOutput().IsPortOpen(0));
}

// A Bass II dump naming output 0 comes in on the keyboard's input while the Synth is being
// looked for (a second module, a sequencer playing back a dump): it is no answer of the
// detection and must not close the Synth's output.
TEST_F(ConnectionTest, ADumpOfTheOtherDeviceIsNoAnswerOfTheDetection) {
    keyboardIn = service->AddInputPort("Keyboard In");
    const int interfaceOut = service->AddOutputPort("Interface Out");
    service->SetOutputPeer(interfaceOut, [svc = service.get(), in = keyboardIn](const Bytes &m) {
        if (!m.empty() && m[0] == 0xF0) {
            svc->FeedInput(in, tw::GeneratedPatch(1, 0));
        }
    });
    AttachModule(0);
    TWindowProbe w(Open());
    Settle();
    ASSERT_EQ(tw::GeneratedPatch(1, 0)[5], 0x0E) << "a Bass II dump";
    ASSERT_EQ(tw::GeneratedPatch(1, 0)[8], 0) << "naming output 0";
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
    EXPECT_EQ(w.State().DetectedInPort, module->InputIndex());
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(module->OutputIndex()));
    EXPECT_FALSE(tw::MidiOutput().IsPortOpen(interfaceOut));
    EXPECT_EQ(MemoDataInputLog()->toPlainText(),
              QStringLiteral("--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =0)"));
}

TEST_F(ConnectionTest, ThruForwardsOtherInputsToTheOpenOutputsButNeverTheModulesOwn) {
    TWindowProbe w(OpenThreeOutputs());
    ASSERT_EQ(w.State().DetectedInPort, module->InputIndex());
    service->ClearSent();

    service->FeedInput(keyboardIn, {0x90, 0x3C, 0x64});
    service->FeedInput(keyboardIn, {0xFE});
    service->FeedInput(keyboardIn, {0xF8});
    service->FeedInput(module->InputIndex(), {0x90, 0x40, 0x64});
    service->FeedInput(keyboardIn, {0xB0, 0x07, 0x50});
    Settle();

    EXPECT_EQ(service->Sent(1), (Messages{{0x90, 0x3C, 0x64}, {0xB0, 0x07, 0x50}}));
    EXPECT_TRUE(service->Sent(0).empty());
    EXPECT_TRUE(service->Sent(2).empty());
}

TEST_F(ConnectionTest, ARunOutDetectionKeepsEveryOutputForwardsNothingAndStoresNoLateAnswer) {
    const int in0 = service->AddInputPort("In A");
    service->AddOutputPort("Out A");
    service->AddOutputPort("Out B");
    TWindowProbe w(Open());
    Settle();
    // Nothing answers: the detection waits, the controls locked, until its timeout comes.
    EXPECT_TRUE(w.Transfer().DetectingConnection());
    EXPECT_TRUE(TimerTimeout()->Enabled());
    EXPECT_EQ(TimerTimeout()->Interval(), 2 * 75 + 100 + 250);
    EXPECT_FALSE(ButtonLoadAllPatches()->isEnabled());
    emit TimerTimeout()->Timer();
    EXPECT_FALSE(w.Transfer().DetectingConnection());
    EXPECT_FALSE(TimerTimeout()->Enabled());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_EQ(w.State().DetectedInPort, -1);
    EXPECT_EQ(w.State().DetectedOutPort, -1);
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(0));
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(1));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);

    service->ClearSent();
    service->FeedInput(in0, {0x90, 0x3C, 0x64});
    service->FeedInput(in0, tw::GeneratedPatch(0, 0)); // the answer, too late
    Settle();
    EXPECT_TRUE(service->Sent(0).empty());
    EXPECT_TRUE(service->Sent(1).empty());
    EXPECT_TRUE(w.State().SXMem->Slot(0).empty());
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_UNKNOWN_UNEXPECTED);
}

// A machine so slow that the timeout runs out at every chance it gets. The timeout starts
// with the probes: running out while the ports were being opened, before the detection waited
// for its answer, it would leave the detection waiting for good with the controls enabled, and
// a later dump would be taken for its answer and close the module's output.
TEST_F(ConnectionTest, ATimeoutRunningOutAtItsFirstChanceStillEndsTheDetection) {
    const int in0 = service->AddInputPort("In A");
    service->AddOutputPort("Out A");
    service->AddOutputPort("Out B");
    tw::SetPauseHandler([this](tw::PauseKind kind, int) {
        if (kind != tw::PauseKind::ProcessEvents)
            return;
        Deliver();
        if (window && TimerTimeout()->Enabled())
            emit TimerTimeout()->Timer();
        QCoreApplication::processEvents();
    });
    TWindowProbe w(Open());
    Settle();
    EXPECT_FALSE(w.Transfer().DetectingConnection());
    EXPECT_FALSE(TimerTimeout()->Enabled());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_NONE);
    EXPECT_FALSE(service->Sent(0).empty()) << "the probes went out";

    service->FeedInput(in0, tw::GeneratedPatch(0, 1));
    Settle();
    EXPECT_EQ(w.State().DetectedOutPort, -1);
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(0));
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(1));
    EXPECT_EQ(w.Transfer().SysExExpected(), tw::SYSEX_msg_UNKNOWN_UNEXPECTED);
}

TEST_F(ConnectionTest, AnEchoedProbeDoesNotEndTheDetection) {
    const int echoIn = service->AddInputPort("Midi Through In");
    const int echoOut = service->AddOutputPort("Midi Through Out");
    service->SetOutputPeer(echoOut, [svc = service.get(), echoIn](const Bytes &m) {
        if (!m.empty() && m[0] == 0xF0)
            svc->FeedInput(echoIn, m);
    });
    AttachModule(0);
    TWindowProbe w(Open());
    Settle();
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
    EXPECT_EQ(w.State().DetectedInPort, module->InputIndex());
    EXPECT_FALSE(tw::MidiOutput().IsPortOpen(echoOut));
    EXPECT_EQ(MemoDataInputLog()->toPlainText(),
              QStringLiteral("--> <SysEx = SYSEX_msg_UNKNOWN_UNEXPECTED - BufferMem.Size =0)"));
}

// The module answered on "its" input in the last run. The start-up opens that input alone and
// the first detection listens there; where the module answers there the detection is over at
// once, without the other inputs, which are opened after it (a keyboard's notes then pass).
TEST_F(ConnectionTest, TheRememberedInputIsListenedOnFirstAndAnAnswerThereEndsTheDetection) {
    keyboardIn = service->AddInputPort("Keyboard In");
    const int keyboardOut = service->AddOutputPort("Keyboard Out");
    AttachModule(0);
    const int otherIn = otherInput = service->AddInputPort("Other In");
    // What the module sees of the inputs when the probe reaches it.
    service->SetOutputPeer(module->OutputIndex(), [this](const Bytes &m) {
        if (m.size() == 10 && m[7] == 0x01)
            othersOpenAtProbe =
                service->IsInputOpen(keyboardIn) || service->IsInputOpen(otherInput);
        module->Module().Receive(m.data(), m.size());
    });
    TSettingsValues stored;
    stored.InputPort = QString::fromLatin1(tw::kVirtualModulePortName);
    stored.OutputPort = QString::fromLatin1(tw::kVirtualModulePortName);
    WriteSettings(Settings(), stored);
    TWindowProbe w(Open());
    Settle(); // no timeout comes

    ASSERT_TRUE(othersOpenAtProbe.has_value());
    EXPECT_FALSE(*othersOpenAtProbe) << "the probe went out with the remembered input alone open";
    EXPECT_EQ(w.State().DetectedInPort, module->InputIndex());
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
    EXPECT_FALSE(w.Transfer().DetectingConnection());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled()) << "the detection is over";
    EXPECT_TRUE(service->Sent(keyboardOut).empty()) << "no output but the remembered one asked";
    EXPECT_EQ(service->Sent(module->OutputIndex()).size(), 1u);
    for (int in : {keyboardIn, otherIn, module->InputIndex()}) {
        EXPECT_TRUE(tw::MidiInput().IsPortOpen(in)) << in;
        EXPECT_TRUE(CheckGroupInputMIDI()->Checked(in)) << in;
    }

    // The timeout that comes later starts no second round, and the keyboard is heard.
    emit TimerTimeout()->Timer();
    Settle();
    EXPECT_EQ(service->Sent(module->OutputIndex()).size(), 1u);
    service->ClearSent();
    service->FeedInput(keyboardIn, {0x90, 0x3C, 0x64});
    Settle();
    EXPECT_EQ(service->Sent(module->OutputIndex()), (Messages{{0x90, 0x3C, 0x64}}));
}

// The module is no longer behind the remembered input: its answer to the first round, on an
// input not yet open, is not heard; the first round's timeout opens every input and the second
// round finds the module.
TEST_F(ConnectionTest, WhereTheRememberedInputIsSilentEveryInputIsListenedOnNext) {
    const int oldIn = service->AddInputPort("Old Interface In");
    AttachModule(0);
    TSettingsValues stored;
    stored.InputPort = QStringLiteral("Old Interface In");
    stored.OutputPort = QString::fromLatin1(tw::kVirtualModulePortName);
    WriteSettings(Settings(), stored);
    TWindowProbe w(Open());
    Settle();
    EXPECT_LT(w.State().DetectedOutPort, 0);
    EXPECT_TRUE(tw::MidiInput().IsPortOpen(oldIn));
    EXPECT_FALSE(tw::MidiInput().IsPortOpen(module->InputIndex()));
    EXPECT_FALSE(CheckGroupInputMIDI()->Checked(module->InputIndex()));

    emit TimerTimeout()->Timer(); // the first round's
    Settle();
    EXPECT_TRUE(tw::MidiInput().IsPortOpen(module->InputIndex()));
    EXPECT_TRUE(CheckGroupInputMIDI()->Checked(module->InputIndex()));
    EXPECT_EQ(service->Sent(module->OutputIndex()).size(), 2u) << "asked again";
    EXPECT_EQ(w.State().DetectedInPort, module->InputIndex());
    EXPECT_EQ(w.State().DetectedOutPort, module->OutputIndex());
    EXPECT_TRUE(ButtonLoadAllPatches()->isEnabled());
}

// A start-up that cannot set up its device runs no detection: no input stays held back for it.
TEST_F(ConnectionTest, WithoutAFirstDetectionEveryInputIsOpenedAtTheEndOfTheStartUp) {
    ASSERT_TRUE(QFile::remove(TableFile("PeaveySpectrumSynthPatches.dbf")));
    const int keyboard = service->AddInputPort("Keyboard In");
    AttachModule(0);
    TSettingsValues stored;
    stored.InputPort = QString::fromLatin1(tw::kVirtualModulePortName);
    WriteSettings(Settings(), stored);
    Open();
    Settle();
    ASSERT_EQ(dialogs.Messages.size(), 1) << "the missing table";
    EXPECT_TRUE(service->Sent(module->OutputIndex()).empty()) << "no detection";
    for (int in : {keyboard, module->InputIndex()}) {
        EXPECT_TRUE(tw::MidiInput().IsPortOpen(in)) << in;
        EXPECT_TRUE(CheckGroupInputMIDI()->Checked(in)) << in;
    }
}

TEST_F(ConnectionTest, ChannelChangeRewritesEveryStoredDumpAndSendsNothing) {
    AttachModule(0);
    TWindowProbe w(Open());
    Settle();
    w.State().SXMem->FillSlot(0, tw::GeneratedPatch(0, 0));
    w.State().SXMem->FillSlot(17, tw::GeneratedPatch(0, 17));
    service->ClearSent();

    w.Find<QSpinBox>("SpinEdit_MIDIchannel")->setValue(5);
    EXPECT_EQ(w.State().MidiChannel, 4);
    EXPECT_EQ(w.State().SXMem->Slot(0)[6], 0x04);
    EXPECT_EQ(w.State().SXMem->Slot(17)[6], 0x04);
    EXPECT_TRUE(w.State().SXMem->Slot(1).empty());
    Settle();
    EXPECT_TRUE(service->Sent(module->OutputIndex()).empty());

    // Requests go out on the new channel (and the module, on channel 1, does not answer).
    w.Transfer().SendSYSEXdumpRequestSingle(w.State().MidiChannel, 3);
    EXPECT_EQ(service->Sent(module->OutputIndex()),
              (Messages{{0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x04, 0x01, 0x03, 0xF7}}));
}

} // namespace

// Ports that come and go while the program runs: the lists follow them, the module's pair and
// the store stay, and the module coming back after it went is found again.
TEST_F(ConnectionTest, PortsThatComeAndGoChangeTheListsButNotTheModulesPairOrTheStore) {
    TWindowProbe w(OpenThreeOutputs());
    const int moduleIn = module->InputIndex();
    TCheckGroup &outputs = *CheckGroupOutputMIDI();
    TCheckGroup &inputs = *CheckGroupInputMIDI();
    ASSERT_EQ(w.State().DetectedOutPort, 1);
    EXPECT_TRUE(w.Connection().PortScanTimer().Enabled());
    EXPECT_EQ(w.Connection().PortScanTimer().Interval(), 2000);
    const Bytes kept = tw::GeneratedPatch(0, 5);
    w.State().SXMem->FillSlot(5, kept);

    service->RemoveOutputPort(0);
    ASSERT_EQ(service->AddOutputPort("USB Out"), 3);
    const int usbIn = service->AddInputPort("USB In");
    service->ClearSent();
    QTest::mouseClick(w.Find<QPushButton>("ButtonRescanPorts"), Qt::LeftButton);
    Settle();
    EXPECT_EQ(outputs.Items(), (QStringList{QString(), QStringLiteral("Tonewright Virtual Module"),
                                            QStringLiteral("Microsoft GS Wavetable Synth"),
                                            QStringLiteral("USB Out")}));
    EXPECT_TRUE(outputs.ItemBox(0)->isHidden());
    EXPECT_FALSE(outputs.ItemBox(3)->isHidden());
    EXPECT_FALSE(outputs.Checked(3));
    EXPECT_FALSE(tw::MidiOutput().IsPortOpen(3));
    EXPECT_FALSE(inputs.Checked(usbIn));
    EXPECT_FALSE(tw::MidiInput().IsPortOpen(usbIn));
    EXPECT_TRUE(outputs.Checked(1));
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(1));
    EXPECT_EQ(w.State().DetectedOutPort, 1);
    EXPECT_EQ(w.State().DetectedInPort, moduleIn);
    for (int port = 0; port < 4; ++port)
        EXPECT_TRUE(service->Sent(port).empty()) << "no detection while the module is known";
    EXPECT_EQ(w.State().SXMem->Slot(5), kept);

    // The module goes: no module counts as detected, and nothing is looked for.
    service->RemoveOutputPort(1);
    service->RemoveInputPort(moduleIn);
    emit w.Connection().PortScanTimer().Timer();
    Settle();
    EXPECT_TRUE(outputs.ItemBox(1)->isHidden());
    EXPECT_TRUE(inputs.ItemBox(moduleIn)->isHidden());
    EXPECT_EQ(w.State().DetectedOutPort, -1);
    EXPECT_EQ(w.State().DetectedInPort, -1);
    EXPECT_TRUE(service->Sent(3).empty());

    // It comes back on its old entries: a new output with no module known starts a detection,
    // which hears the module on its input, ticked for it, and keeps only its output.
    ASSERT_EQ(service->AddOutputPort(tw::kVirtualModulePortName), 1);
    ASSERT_EQ(service->AddInputPort(tw::kVirtualModulePortName), moduleIn);
    emit w.Connection().PortScanTimer().Timer();
    WaitForDetection();
    EXPECT_EQ(service->Sent(1), Messages{Probe(1)});
    EXPECT_EQ(w.State().DetectedOutPort, 1);
    EXPECT_EQ(w.State().DetectedInPort, moduleIn);
    EXPECT_TRUE(inputs.Checked(moduleIn));
    EXPECT_TRUE(tw::MidiOutput().IsPortOpen(1));
    EXPECT_FALSE(tw::MidiOutput().IsPortOpen(3));
    EXPECT_FALSE(outputs.Checked(3));
    EXPECT_FALSE(inputs.Checked(usbIn)) << "only the detection's own ports are ticked";
    EXPECT_EQ(w.State().SXMem->Slot(5), kept);
}

// The drivers' lines (RtMidi's warnings, ALSA's and JACK's own) are shown in the debug page's
// logs, each on its side, and no message box comes for them.
TEST_F(ConnectionTest, TheDriversLinesGoToTheLogsOfTheirSide) {
    tw::AddMidiLogLine(tw::MidiLogSide::Input, "before the window");
    TWindowProbe w(OpenThreeOutputs());
    tw::AddMidiLogLine(tw::MidiLogSide::Input, "MidiInJack::initialize: JACK server not running?");
    tw::AddMidiLogLine(tw::MidiLogSide::Output, "ALSA lib seq_hw.c:466:(snd_seq_hw_open) failed");
    emit w.Connection().PortScanTimer().Timer();
    const QString in = MemoDataInputLog()->toPlainText();
    const QString out = MemoDataOutputLog()->toPlainText();
    EXPECT_TRUE(in.contains(QStringLiteral("before the window")));
    EXPECT_TRUE(in.contains(QStringLiteral("JACK server not running?")));
    EXPECT_FALSE(in.contains(QStringLiteral("ALSA lib")));
    EXPECT_TRUE(out.contains(QStringLiteral("ALSA lib seq_hw.c")));
    EXPECT_TRUE(dialogs.Messages.isEmpty());
}
