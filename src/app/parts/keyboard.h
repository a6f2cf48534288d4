#pragma once
// The on-screen keyboard strip: plays the module with notes on its channel, the device's note
// offset applied, through the send of the test note; shown below the window's content from
// View menu "Keyboard", which is remembered. Every note that went on goes off: when the keys
// lose the focus or are hidden, when the window closes, the channel changes, the device
// switches and when a transfer begins (it locks the strip).
//
// Reads from the editor state the MIDI channel and the note offset; owns the strip and View
// menu "Keyboard" (TKeyboardActions); the window tells it of a channel change and a device
// switch; works on the window's size and the settings' value "view/keyboard".

#include <QObject>

#include "synth/keyboardnotes.h"

class QDockWidget;
class QMainWindow;
class QSettings;
class TKeyboardStrip;
class TPlayback;
class TUserDialogs;
struct TEditorState;
struct TKeyboardActions;

struct TKeyboardParts {
    const TEditorState &State;
    TKeyboardActions &Actions;
    TUserDialogs &Dialogs;
    TPlayback &Playback;
    QMainWindow &Window;
    QSettings &Settings;
};

class TKeyboard : public QObject {
  public:
    // Builds the strip (hidden) below the window's content.
    explicit TKeyboard(const TKeyboardParts &parts);

    // Shows the strip as the last run left it; before the window is placed on its screen.
    void RestoreShown();
    void ConnectHandlers();
    // Locks the strip while a transfer runs (busy) and gives it back at its end.
    void LockForTransfer(bool busy);

    // Shows or hides the strip, the window growing or shrinking by its height, and keeps the
    // choice for the next run.
    void SetShown(bool shown);
    bool Shown() const;
    // Every note sounding goes off.
    // Also when the channel or the device changes: the notes went on on the channel and the
    // device of their note-on, and go off before the module is told anything else.
    void EndAllNotes();

    TKeyboardStrip &Strip() { return *strip_; }
    const tw::TKeyboardNotes &Notes() const { return notes_; }

  private:
    void Press(int source, int semitone, int velocityFromHeight);
    void Release(int source);
    void ShiftOctave(int octaves);
    void Send(const std::vector<tw::ShortMessage> &messages);
    void ShowHeldAndRange();

    const TEditorState &state_;
    TKeyboardActions &actions_;
    TUserDialogs &dialogs_;
    TPlayback &playback_;
    QMainWindow &window_;
    QSettings &settings_;
    QDockWidget *dock_ = nullptr;
    TKeyboardStrip *strip_ = nullptr;
    tw::TKeyboardNotes notes_;
};
