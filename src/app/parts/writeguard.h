#pragma once
// Every write into a RAM preset of the module is guarded: before it, what the preset held is
// fetched and kept in the history folder (the last 200 backups), so that the write can be
// undone; after it, the preset is read back and compared with what was sent, and its slot
// takes what the module returned. "Undo last write to the module" sends the newest backup back
// into its preset, reads it back and removes it from the history.
//
// Reads from the editor state FamilyID and MidiChannel; writes the read-back into the store
// (TPatchStore). Owns the Edit menu's history commands (TWriteGuardActions) and logs through
// TMidiMonitor; fetches and
// sends through the transfer (TTransfer), says each verdict in the transfer's status field and
// shows its messages through the dialogs.

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "synth/readback.h"

class TMidiMonitor;
class TTransfer;
class TPatchStore;
class TPorts;
class TUserDialogs;
struct TEditorState;
struct TWriteGuardActions;

// How long the backup's fetch and the read-back wait for the module's dump.
inline constexpr int kWriteGuardWaitMs = 900;

// The pages and parts the write guard works on.
struct TWriteGuardParts {
    TEditorState &State;
    TWriteGuardActions &Actions;
    TMidiMonitor &Monitor;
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
    Q_OBJECT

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

    // The halves of KeepBeforeWrite for a series of writes that looks at what each preset
    // holds before it writes (a bank's send): what `preset` holds, fetched (nullopt: the
    // module did not answer, said in the log and the status field but not in a box, or the
    // transfer was cancelled); then the backup of what it held, which gives back why it could
    // not be kept (logged, not in a box) or an empty text. Call with an output open, inside a
    // transfer.
    std::optional<std::vector<uint8_t>> FetchBeforeWrite(uint8_t preset);
    QString KeepInHistory(uint8_t preset, const std::vector<uint8_t> &held);
    // The read-back of ReadBackAfterWrite inside such a series, with the module's answer: a
    // verdict the module does not bear out is logged and shown in the status field but not in
    // a box, as the series names its failures at its end.
    tw::ReadBackResult ReadBackInSeries(uint8_t preset, const std::vector<uint8_t> &written,
                                        std::optional<std::vector<uint8_t>> &answer);

    void UndoLastWriteClick();
    void OpenHistoryFolderClick();

    const QString &HistoryFolder() const { return historyFolder_; }

  signals:
    // A write into `preset` goes out, or has gone out, outside such a series (a preset write,
    // a ROM copy, a loaded file, an undo): the preset may hold anything now.
    void PresetOverwritten(int preset);

  private:
    void Log(const QString &line);
    void SayVerdict(const tw::ReadBackResult &result, bool box);
    tw::ReadBackResult ReadBack(uint8_t preset, const std::vector<uint8_t> &written, bool box,
                                std::optional<std::vector<uint8_t>> &answer);

    TEditorState &state_;
    TWriteGuardActions &actions_;
    TMidiMonitor &monitor_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TPatchStore &store_;
    TTransfer &transfer_;
    QString historyFolder_;
};
