#pragma once
// Writing a RAM preset of the module: the edited sound into a preset, the current patch into
// another preset, a ROM patch into a RAM preset.
//
// Reads from the editor state FamilyID, MidiChannel, CurrentPatchNr and SXMem; writes
// PatchEdited, and the ROM copy's target into SXMem and CurrentPatchNr. Sends the requests and
// the store command through the transfer's senders, the parameter changes through live editing.
// Owns the preset controls of the top strip and the ROM copy's button and target
// (TPresetWritingWidgets), and says when the store button's state changes and when a store
// begins; reads the copy source from the ROM list (TRomList); logs through TMidiMonitor;
// runs each write as a transfer (TTransfer), shows a copied patch (TLiveEditing) and stops the test
// melody (TPlayback); every write keeps a backup first and is read back (TWriteGuard), and none is
// sent when the module did not answer the backup's fetch.

#include <QObject>

class TPageTabs;
class TMidiMonitor;
class TLiveEditing;
class TPlayback;
class TTransfer;
class TPatchStore;
class TPorts;
class TRomList;
class TUserDialogs;
class TWriteGuard;
struct TEditorState;
struct TPresetWritingWidgets;

// The pages and parts preset writing works on.
struct TPresetWritingParts {
    TEditorState &State;
    TPresetWritingWidgets &Widgets;
    // Its output log says when a failed ROM copy has sent the module back to its program.
    TMidiMonitor &Monitor;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    // The ROM list names the ROM patch to copy.
    TRomList &RomList;
    TUserDialogs &Dialogs;
    // Every write into the store, with the node text that follows it.
    TPatchStore &Store;
    TTransfer &Transfer;
    TLiveEditing &LiveEditing;
    TPlayback &Playback;
    // Keeps what each written preset held and reads back what it holds after.
    TWriteGuard &WriteGuard;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
};

class TPresetWriting : public QObject {
    Q_OBJECT

  public:
    explicit TPresetWriting(const TPresetWritingParts &parts);

    // Binds the three write buttons to their handlers.
    void ConnectHandlers();
    // Locks its controls while a transfer runs (busy) and gives them back at its end.
    void LockForTransfer(bool busy);

    void ButtonSaveSoundToPresetNrClick();
    void ButtonSendRAMpatchToPresetNrClick();
    void ButtonCopyFromROMtoRAMClick();

    // The store button follows the edited state of the rows (PatchEdited).
    void ShowEditedState();
    // Whether there is an edited sound to store now (the store button is enabled).
    bool StoreEnabled() const;
    // The ROM copy's target follows the patch chosen.
    void SetCopyTarget(int patch);

  signals:
    // The edited sound is about to be stored (Compare gives the edited sound back first).
    void StoreAboutToRun();
    // StoreEnabled() has changed.
    void StoreEnabledChanged();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    const TPresetWritingParts parts_;
    TEditorState &state_;
    TPresetWritingWidgets &w_;
    TPageTabs &tabs_;
    TRomList &romList_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TPatchStore &store_;
    TTransfer &transfer_;
    TPlayback &playback_;
    TWriteGuard &writeGuard_;
};
