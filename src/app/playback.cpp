// Test playback: the test note, the melody and the chord sequence.

#include <QLineEdit>
#include <QPushButton>

#include "app/mainform.h"
#include "app/midithru.h"
#include "app/pause.h"
#include "app/widgets/eventtimer.h"
#include "midi/mididevices.h"
#include "synth/playback.h"

namespace {

// One sequence of notes for the whole run of the program: the notes come in the same order
// after every start.
tw::TTestNoteGenerator &TestNotes() {
    // The function-local static is built on first use and shared by every later call, so each
    // click continues one note sequence.
    static tw::TTestNoteGenerator generator;
    return generator;
}

// Every port index up to Count() is visited, and closed ports are skipped. The callback gets the
// output and the port number.
template <class F> void ForEachOpenOutput(F &&f) {
    tw::TMidiOutput &out = tw::MidiOutput();
    for (int port = 0; port < out.Count(); ++port)
        if (out.IsPortOpen(port))
            f(out, port);
}

void SendAll(int port, const std::vector<tw::ShortMessage> &messages) {
    // The messages go out in vector order, so a step's note-offs and note-ons keep the order the
    // step builder gave them.
    for (const tw::ShortMessage &m : messages)
        tw::SendShortMessage(port, m.status, m.data1, m.data2);
}

} // namespace

void TMainForm::ButtonSendMIDINoteClick() {
    // The note-on is sent at full velocity 127 and logged per open port. The matching note-off
    // later is sent but not logged.
    const uint8_t note = TestNotes().NextNote(state_.NoteOffset);
    const tw::ShortMessage on = tw::NoteOn(state_.MidiChannel, note, 127);
    ForEachOpenOutput([&](tw::TMidiOutput &, int port) {
        tw::SendShortMessage(port, on.status, on.data1, on.data2);
        LogMidiOut(port, on.status, on.data1, on.data2);
    });
    // The note-off is queued, so this click handler returns first. The queued call then blocks the
    // GUI thread for kTestNoteLengthMs before sending the note-off.
    QMetaObject::invokeMethod(
        this, [this, note] { Guard([&] { WMMidiNoteOff(note); }); }, Qt::QueuedConnection);
}

void TMainForm::WMMidiNoteOff(uint8_t note) {
    // PauseMs just waits without processing events, unless a handler installed through
    // SetPauseHandler takes the pause instead.
    tw::PauseMs(tw::kTestNoteLengthMs);
    // The channel valid now, which the user may have changed since the note-on.
    const tw::ShortMessage off = tw::NoteOff(state_.MidiChannel, note, 0);
    ForEachOpenOutput([&](tw::TMidiOutput &, int port) {
        tw::SendShortMessage(port, off.status, off.data1, off.data2);
    });
}

void TMainForm::LogMidiOut(int port, uint8_t status, uint8_t data1, uint8_t data2) {
    // The new message is appended to the text already in the output monitor line by
    // AppendMidiOutLog, not written over it.
    bottom_.EditMidiMonOut->setText(QString::fromStdString(tw::AppendMidiOutLog(
        bottom_.EditMidiMonOut->text().toStdString(), port, status, data1, data2)));
}

void TMainForm::ButtonPlayMIDImelodyClick() {
    // Melody and chords exclude each other: starting one disables the other first, and a second
    // click on the same button turns it off.
    if (timers_.TimerMIDIchords->Enabled())
        timers_.TimerMIDIchords->SetEnabled(false);
    timers_.TimerMIDImelody->SetEnabled(!timers_.TimerMIDImelody->Enabled());
}

void TMainForm::ButtonPlayMIDIchordsClick() {
    if (timers_.TimerMIDImelody->Enabled())
        timers_.TimerMIDImelody->SetEnabled(false);
    timers_.TimerMIDIchords->SetEnabled(!timers_.TimerMIDIchords->Enabled());
}

void TMainForm::TimerMIDImelodyStartTimer() {
    bottom_.ButtonPlayMIDImelody->setText(QStringLiteral("stop Melody"));
}

void TMainForm::TimerMIDImelodyStopTimer() {
    bottom_.ButtonPlayMIDImelody->setText(QStringLiteral("start Melody"));
    SilenceTestSequence();
}

void TMainForm::TimerMIDIchordsStartTimer() {
    bottom_.ButtonPlayMIDIchords->setText(QStringLiteral("stop Chords"));
}

void TMainForm::TimerMIDIchordsStopTimer() {
    bottom_.ButtonPlayMIDIchords->setText(QStringLiteral("start Chords"));
    SilenceTestSequence();
}

void TMainForm::SilenceTestSequence() {
    // PlayStep goes back to 1, so the next start of either sequence begins at its first step.
    PlayStep = 1;
    const std::vector<tw::ShortMessage> offs = tw::SequenceStopNoteOffs(state_.MidiChannel);
    ForEachOpenOutput([&](tw::TMidiOutput &, int port) {
        SendAll(port, offs);
        // The pause is taken once per open port, so with two open ports the stop waits twice
        // kSequenceStopPauseMs.
        tw::PauseMs(tw::kSequenceStopPauseMs);
        // All Sound Off, then System Reset.
        tw::SendShortMessage(port, static_cast<uint8_t>(0xB0 | state_.MidiChannel), 0x78, 0x00);
        tw::SendShortMessage(port, 0xFF, 0, 0);
    });
}

void TMainForm::TimerMIDImelodyTimer() {
    // The messages are built for the current PlayStep with the note offset applied. NextPlayStep
    // then advances the step within kMelodySteps.
    const std::vector<tw::ShortMessage> step =
        tw::MelodyStepMessages(PlayStep, state_.MidiChannel, state_.NoteOffset);
    ForEachOpenOutput([&](tw::TMidiOutput &, int port) { SendAll(port, step); });
    PlayStep = tw::NextPlayStep(PlayStep, tw::kMelodySteps);
}

void TMainForm::TimerMIDIchordsTimer() {
    // The chord steps use no note offset, unlike the melody. The step count is kChordSteps rather
    // than kMelodySteps.
    const std::vector<tw::ShortMessage> step = tw::ChordStepMessages(PlayStep, state_.MidiChannel);
    ForEachOpenOutput([&](tw::TMidiOutput &, int port) { SendAll(port, step); });
    PlayStep = tw::NextPlayStep(PlayStep, tw::kChordSteps);
}

void TMainForm::ConnectPlaybackHandlers() {
    // Every playback handler is wrapped in Guard, like the queued note-off, so each one runs
    // through the form's common guard.
    connect(bottom_.ButtonSendMIDINote, &QPushButton::clicked, this,
            [this] { Guard([this] { ButtonSendMIDINoteClick(); }); });
    connect(timers_.TimerMIDImelody, &TEventTimer::StartTimer, this,
            [this] { Guard([this] { TimerMIDImelodyStartTimer(); }); });
    connect(timers_.TimerMIDImelody, &TEventTimer::StopTimer, this,
            [this] { Guard([this] { TimerMIDImelodyStopTimer(); }); });
    connect(timers_.TimerMIDImelody, &TEventTimer::Timer, this,
            [this] { Guard([this] { TimerMIDImelodyTimer(); }); });
    connect(timers_.TimerMIDIchords, &TEventTimer::StartTimer, this,
            [this] { Guard([this] { TimerMIDIchordsStartTimer(); }); });
    connect(timers_.TimerMIDIchords, &TEventTimer::StopTimer, this,
            [this] { Guard([this] { TimerMIDIchordsStopTimer(); }); });
    connect(timers_.TimerMIDIchords, &TEventTimer::Timer, this,
            [this] { Guard([this] { TimerMIDIchordsTimer(); }); });
}
