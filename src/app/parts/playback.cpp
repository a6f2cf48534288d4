// Test playback: the test note, the melody and the chord sequence.

#include <QLineEdit>
#include <QPushButton>

#include "app/parts/playback.h"

#include "app/parts/midimonitor.h"
#include "app/parts/midithru.h"
#include "app/widgets/eventtimer.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/pause.h"
#include "app/window/ports.h"
#include "midi/mididevices.h"
#include "synth/playback.h"

namespace {

// One sequence of notes for the whole run of the program: the notes come in the same order
// after every start.
tw::TTestNoteGenerator &TestNotes() {
    // A function-local static, built on the first call; every caller shares its position in the
    // note sequence.
    static tw::TTestNoteGenerator generator;
    return generator;
}

// Sends the messages in their vector order to one port only, and logs none of them.
void SendAll(const TPorts &ports, int port, const std::vector<tw::ShortMessage> &messages) {
    for (const tw::ShortMessage &m : messages)
        ports.SendShortMessage(port, m.status, m.data1, m.data2);
}

} // namespace

TPlayback::TPlayback(const TEditorState &state, TPlaybackWidgets &widgets, TMidiMonitor &monitor,
                     const TPorts &ports, TUserDialogs &dialogs)
    : state_(state), w_(widgets), monitor_(monitor), ports_(ports), dialogs_(dialogs) {}

// Each click takes the next note of the shared sequence, shifted by the device's note offset. It
// sends that note at velocity 127 to every open output and logs one line per port; only the
// note-on is logged.
void TPlayback::ButtonSendMIDINoteClick() {
    const uint8_t note = TestNotes().NextNote(state_.NoteOffset);
    const tw::ShortMessage on = tw::NoteOn(state_.MidiChannel, note, 127);
    ports_.ForEachOpenOutput([&](int port) {
        ports_.SendShortMessage(port, on.status, on.data1, on.data2);
        LogMidiOut(port, on.status, on.data1, on.data2);
    });
    // Queued, so the note-off runs from the event loop after this click handler has returned. The
    // note is captured by value because the lambda outlives this call, and Guard reports what the
    // note-off throws through the dialogs.
    QMetaObject::invokeMethod(
        this, [this, note] { Guard(dialogs_, [&] { WMMidiNoteOff(note); }); },
        Qt::QueuedConnection);
}

void TPlayback::WMMidiNoteOff(uint8_t note) {
    // Blocks here for the note's length before the note-off, which goes unlogged at velocity 0.
    tw::PauseMs(tw::kTestNoteLengthMs);
    // The channel valid now, which the user may have changed since the note-on.
    const tw::ShortMessage off = tw::NoteOff(state_.MidiChannel, note, 0);
    ports_.ForEachOpenOutput(
        [&](int port) { ports_.SendShortMessage(port, off.status, off.data1, off.data2); });
}

// Appends to the monitor's current output line rather than replacing it, then shows the longer
// line.
void TPlayback::LogMidiOut(int port, uint8_t status, uint8_t data1, uint8_t data2) {
    monitor_.ShowOutput(QString::fromStdString(
        tw::AppendMidiOutLog(monitor_.OutputLine().toStdString(), port, status, data1, data2)));
}

void TPlayback::ButtonPlayMIDImelodyClick() {
    // Only one sequence runs at a time: the chord timer is switched off before the melody timer is
    // toggled.
    if (w_.TimerMIDIchords->Enabled())
        w_.TimerMIDIchords->SetEnabled(false);
    w_.TimerMIDImelody->SetEnabled(!w_.TimerMIDImelody->Enabled());
}

void TPlayback::ButtonPlayMIDIchordsClick() {
    // Same rule as the melody button, with the roles swapped.
    if (w_.TimerMIDImelody->Enabled())
        w_.TimerMIDImelody->SetEnabled(false);
    w_.TimerMIDIchords->SetEnabled(!w_.TimerMIDIchords->Enabled());
}

void TPlayback::StopSequences() {
    // Goes through the click handlers, so a running timer is switched off exactly as its button
    // would do it.
    if (w_.TimerMIDImelody->Enabled())
        ButtonPlayMIDImelodyClick();
    if (w_.TimerMIDIchords->Enabled())
        ButtonPlayMIDIchordsClick();
}

void TPlayback::TimerMIDImelodyStartTimer() {
    w_.ButtonPlayMIDImelody->setText(QStringLiteral("stop Melody"));
}

void TPlayback::TimerMIDImelodyStopTimer() {
    w_.ButtonPlayMIDImelody->setText(QStringLiteral("start Melody"));
    // The note-offs and resets follow every stop, whether from a button, StopSequences or
    // StopMelody.
    SilenceTestSequence();
}

void TPlayback::TimerMIDIchordsStartTimer() {
    w_.ButtonPlayMIDIchords->setText(QStringLiteral("stop Chords"));
}

void TPlayback::TimerMIDIchordsStopTimer() {
    w_.ButtonPlayMIDIchords->setText(QStringLiteral("start Chords"));
    SilenceTestSequence();
}

void TPlayback::SilenceTestSequence() {
    // The next sequence restarts at step 1.
    playStep_ = 1;
    const std::vector<tw::ShortMessage> offs = tw::SequenceStopNoteOffs(state_.MidiChannel);
    ports_.ForEachOpenOutput([&](int port) {
        SendAll(ports_, port, offs);
        // The pause runs once per open output, so with three outputs the stop waits three times
        // kSequenceStopPauseMs.
        tw::PauseMs(tw::kSequenceStopPauseMs);
        // All Sound Off, then System Reset.
        ports_.SendShortMessage(port, static_cast<uint8_t>(0xB0 | state_.MidiChannel), 0x78, 0x00);
        ports_.SendShortMessage(port, 0xFF, 0, 0);
    });
}

void TPlayback::SendNotes(const std::vector<tw::ShortMessage> &messages) {
    ports_.ForEachOpenOutput([&](int port) {
        for (const tw::ShortMessage &m : messages) {
            ports_.SendShortMessage(port, m.status, m.data1, m.data2);
            // Only note-ons, on any channel, are logged: 0x93 is logged, but 0x83 is not.
            if ((m.status & 0xF0) == 0x90)
                LogMidiOut(port, m.status, m.data1, m.data2);
        }
    });
}

void TPlayback::StopAllSound() {
    // Stopping the sequences first lets their own note-offs go out before the controllers below.
    StopSequences();
    const auto control = static_cast<uint8_t>(0xB0 | state_.MidiChannel);
    ports_.ForEachOpenOutput([&](int port) {
        // All Notes Off is sent before All Sound Off on each port.
        ports_.SendShortMessage(port, control, 0x7B, 0x00); // All Notes Off
        ports_.SendShortMessage(port, control, 0x78, 0x00); // All Sound Off
    });
}

void TPlayback::TimerMIDImelodyTimer() {
    // The melody step uses the note offset, but the chord step does not. Both timers share
    // playStep_, which wraps through NextPlayStep after kMelodySteps.
    const std::vector<tw::ShortMessage> step =
        tw::MelodyStepMessages(playStep_, state_.MidiChannel, state_.NoteOffset);
    ports_.ForEachOpenOutput([&](int port) { SendAll(ports_, port, step); });
    playStep_ = tw::NextPlayStep(playStep_, tw::kMelodySteps);
}

void TPlayback::TimerMIDIchordsTimer() {
    // Built from the same playStep_ as the melody, but wrapped at kChordSteps.
    const std::vector<tw::ShortMessage> step = tw::ChordStepMessages(playStep_, state_.MidiChannel);
    ports_.ForEachOpenOutput([&](int port) { SendAll(ports_, port, step); });
    playStep_ = tw::NextPlayStep(playStep_, tw::kChordSteps);
}

void TPlayback::ConnectHandlers() {
    // Every handler is wrapped by ConnectGuarded with the dialogs, including the three timer
    // events per timer.
    ConnectGuarded(dialogs_, w_.ButtonPlayMIDImelody, &QPushButton::clicked, this,
                   &TPlayback::ButtonPlayMIDImelodyClick);
    ConnectGuarded(dialogs_, w_.ButtonPlayMIDIchords, &QPushButton::clicked, this,
                   &TPlayback::ButtonPlayMIDIchordsClick);
    ConnectGuarded(dialogs_, w_.ButtonSendMIDINote, &QPushButton::clicked, this,
                   &TPlayback::ButtonSendMIDINoteClick);
    ConnectGuarded(dialogs_, w_.TimerMIDImelody, &TEventTimer::StartTimer, this,
                   &TPlayback::TimerMIDImelodyStartTimer);
    ConnectGuarded(dialogs_, w_.TimerMIDImelody, &TEventTimer::StopTimer, this,
                   &TPlayback::TimerMIDImelodyStopTimer);
    ConnectGuarded(dialogs_, w_.TimerMIDImelody, &TEventTimer::Timer, this,
                   &TPlayback::TimerMIDImelodyTimer);
    ConnectGuarded(dialogs_, w_.TimerMIDIchords, &TEventTimer::StartTimer, this,
                   &TPlayback::TimerMIDIchordsStartTimer);
    ConnectGuarded(dialogs_, w_.TimerMIDIchords, &TEventTimer::StopTimer, this,
                   &TPlayback::TimerMIDIchordsStopTimer);
    ConnectGuarded(dialogs_, w_.TimerMIDIchords, &TEventTimer::Timer, this,
                   &TPlayback::TimerMIDIchordsTimer);
}

void TPlayback::LockForTransfer(bool busy) {
    // Disables only the three buttons; a timer already running keeps playing.
    for (QWidget *w : {static_cast<QWidget *>(w_.ButtonSendMIDINote),
                       static_cast<QWidget *>(w_.ButtonPlayMIDImelody),
                       static_cast<QWidget *>(w_.ButtonPlayMIDIchords)})
        w->setEnabled(!busy);
}

void TPlayback::StopMelody() {
    // Leaves a running chord sequence alone; only the melody timer is switched off.
    w_.TimerMIDImelody->SetEnabled(false);
}

bool TPlayback::MelodyPlaying() const {
    // The melody counts as playing exactly while its timer is enabled.
    return w_.TimerMIDImelody->Enabled();
}
