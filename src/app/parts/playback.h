#pragma once
// Test playback: the test note, the melody and the chord sequence on every open output.
//
// Reads from the editor state the MIDI channel and the device's note offset; owns the
// play buttons and the melody and chord timers (TPlaybackWidgets) and reports what it sends in
// the output monitor line (TMidiMonitor).

#include <QObject>

#include <cstdint>
#include <vector>

#include "synth/playback.h"

struct TPlaybackWidgets;
struct TEditorState;
class TMidiMonitor;
class TPorts;
class TUserDialogs;

class TPlayback : public QObject {
  public:
    TPlayback(const TEditorState &state, TPlaybackWidgets &widgets, TMidiMonitor &monitor,
              const TPorts &ports, TUserDialogs &dialogs);

    // Binds the test buttons and the timers' events to their handlers.
    void ConnectHandlers();
    // Locks its controls while a transfer runs (busy) and gives them back at its end.
    void LockForTransfer(bool busy);
    // Stops the melody when it plays (a transfer is about to begin).
    void StopMelody();
    bool MelodyPlaying() const;

    void ButtonSendMIDINoteClick();
    // The note-off of the test note, posted by ButtonSendMIDINoteClick.
    void WMMidiNoteOff(uint8_t note);
    void ButtonPlayMIDImelodyClick();
    void ButtonPlayMIDIchordsClick();
    // Stops a running melody or chord sequence, as its button does.
    void StopSequences();
    void TimerMIDImelodyStartTimer();
    void TimerMIDImelodyStopTimer();
    void TimerMIDImelodyTimer();
    void TimerMIDIchordsStartTimer();
    void TimerMIDIchordsStopTimer();
    void TimerMIDIchordsTimer();
    // Adds one sent message to the output monitor line.
    void LogMidiOut(int port, uint8_t status, uint8_t data1, uint8_t data2);
    // The clean-up of a stopped sequence on every open output.
    void SilenceTestSequence();
    // Notes played on the keyboard strip, on every open output; the note-ons are logged as the
    // test note is.
    void SendNotes(const std::vector<tw::ShortMessage> &messages);
    // Stops a running sequence, then sends All Notes Off and All Sound Off on the module's
    // channel to every open output.
    void StopAllSound();

    // The step the running sequence plays next.
    int32_t PlayStep() const { return playStep_; }

  private:
    const TEditorState &state_;
    TPlaybackWidgets &w_;
    TMidiMonitor &monitor_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    int32_t playStep_ = 0;
};
