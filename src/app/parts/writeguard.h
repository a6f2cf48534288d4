#pragma once
// Every write into a RAM preset of the module is guarded: before it, what the preset held is
// fetched and kept in the history folder (the last 200 backups), so that the write can be
// undone; after it, the preset is read back and compared with what was sent, and its slot
// takes what the module returned. "Undo last write to the module" sends the newest backup back
// into its preset, reads it back and removes it from the history.
//
// Reads from the editor state FamilyID and MidiChannel; writes the read-back into the store
// (TPatchStore). Works on the Edit menu's history commands and the output log; fetches and
// sends through the transfer (TTransfer), says each verdict in the transfer's status field and
// shows its messages through the dialogs.

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

#include "synth/readback.h"

class TTransfer;
class TPatchStore;
class TPorts;
class TUserDialogs;
struct TDebugPage;
struct TEditorState;
struct TMenuBar;

// How long the backup's fetch and the read-back wait for the module's dump.
inline constexpr int kWriteGuardWaitMs = 900;

// The pages and parts the write guard works on.
struct TWriteGuardParts {
    TEditorState &State;
    TMenuBar &Menu;
    TDebugPage &Debug;
    TUserDialogs &Dialogs;
    // Every write into the store, with the node text that follows it.
    TPatchStore &Store;
    TTransfer &Transfer;
    // The history of overwritten presets (empty: "history" in the user's data folder).
    QString HistoryFolder;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
};

class TWriteGuard : public QObject {
  public:
    explicit TWriteGuard(const TWriteGuardParts &parts);

    // Binds the Edit menu's history commands (and shows the menu).
    void ConnectHandlers();

    // Before a write overwrites `preset`: fetches what it holds and keeps it in the history.
    // False when the write must not be sent: the module did not answer, which is said at once
    // ("No answer from the module: preset n was not written", in the status field too), or the
    // transfer has been cancelled. A history folder that cannot be written is said, and the
    // write goes on. Without an open output there is nothing to fetch from and nothing to
    // guard: true. Call inside a transfer the caller runs.
    bool KeepBeforeWrite(uint8_t preset);
    // After `written` has gone out into `preset`: reads it back, logs "Preset n verified" or
    // warns, and the slot takes the module's answer when it is that preset's dump. The status
    // field of the bottom strip says the verdict ("Preset n written and verified", or a warning
    // in the warning colour, which a message box repeats). A cancelled transfer asks nothing.
    // Call inside a transfer the caller runs.
    tw::ReadBackResult ReadBackAfterWrite(uint8_t preset, const std::vector<uint8_t> &written);
    // `preset` was written with a sound the program does not know (the module did not send
    // its edited sound): the write is said to be not verified.
    void NothingToReadBack(uint8_t preset);

    void UndoLastWriteClick();
    void OpenHistoryFolderClick();

    const QString &HistoryFolder() const { return historyFolder_; }

  private:
    void Log(const QString &line);
    void SayVerdict(const tw::ReadBackResult &result);

    TEditorState &state_;
    TMenuBar &menu_;
    TDebugPage &debug_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TPatchStore &store_;
    TTransfer &transfer_;
    QString historyFolder_;
};
