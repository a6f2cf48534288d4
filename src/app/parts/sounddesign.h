#pragma once
// The sound design tools of the window: undo and redo of the user's parameter changes, Compare
// (the module plays the stored patch while the button is down, the edited sound again when it
// comes up) and Mutate (every parameter moved by a random step, as one undo step).
//
// Showing another patch after an edit is a step of its own, so that the edited sound can be
// brought back; it also sends the parameters in which the sound the module plays differs from
// the patch shown, as the module keeps an edited sound over a program change.
//
// Reads from the editor state FamilyID, MidiChannel, ShownPatchNr, SXMem and PatchEdited;
// writes ShownPatchNr when an undo or redo shows the other patch again (the slider moves it
// makes run live editing's handlers, which set PatchEdited). Owns the undo and redo
// actions and the Compare and Mutate controls (TSoundDesignControls); follows whether there is
// an edited sound to store (TPresetWriting); logs through TMidiMonitor; moves the sliders and the
// oscillator pages through live editing, makes a patch current through the transfer, and keeps out
// of a running transfer.

#include <QObject>

#include <array>
#include <cstdint>
#include <vector>

#include "app/parts/liveediting.h"
#include "synth/sounddesign.h"

class TPresetWriting;
class TMidiMonitor;
class TTransfer;
class TPorts;
class TUserDialogs;
struct TEditorState;
struct TSoundDesignControls;

// The pages and parts the sound design tools work on.
struct TSoundDesignParts {
    TEditorState &State;
    // Storing the edited sound, which Compare follows.
    TPresetWriting &PresetWriting;
    TSoundDesignControls &Controls;
    TMidiMonitor &Monitor;
    TUserDialogs &Dialogs;
    TTransfer &Transfer;
    TLiveEditing &LiveEditing;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
};

class TSoundDesign : public QObject, private TLiveEditingListener {
  public:
    explicit TSoundDesign(const TSoundDesignParts &parts);
    ~TSoundDesign() override;

    // Listens to live editing and binds menu Edit, Compare, Mutate and the channel box. The
    // parameter rows must exist.
    void ConnectHandlers();

    void ActionUndoExecute();
    void ActionRedoExecute();
    void ButtonCompareToggled(bool pressed);
    void ButtonMutateClick();
    // The locks Mutate keeps (nullptr: none); they must outlive the tools.
    void SetLocks(const tw::TParameterLocks *locks) { locks_ = locks; }
    // Several parameters set at once by another tool (a section copied, a candidate or a blend
    // kept) as one undo step under `caption`: the sliders move to the new values, and `send`
    // sends them as moves by hand do (without it the module holds them already). Nothing
    // while comparing or inside a transfer; returns whether the step was made.
    bool ApplyToolStep(const std::vector<tw::TParameterChange> &changes, const std::string &caption,
                       bool send);

    // The sound in the sliders as a patch dump: the stored patch of the current slot with every
    // slider's value written in (a blank dump when the slot holds none).
    std::vector<uint8_t> EditedSound() const;
    bool Comparing() const { return comparing_; }
    const tw::TEditHistory &History() const { return history_; }
    // Starts a new, empty history that reads the time from `clock`.
    void SetClock(tw::TEditHistory::Clock clock);

  private:
    void SliderMoved(uint16_t parameterNumber, int value) override;
    void EditingRestarted() override;
    void PatchToBeShown(int patchNr) override;
    void PatchShown(int patchNr, bool selectedOnModule) override;

    // Sets the sliders of a step's changes to one side's values, sending them as moves by hand
    // do, without recording them; a step that showed another patch makes that side's patch the
    // one shown and current again.
    void ApplyStep(const tw::TEditStep &step, tw::ChangeSide side);
    // The patch in the rows becomes `patchNr` (-1: none) without setting the rows.
    void MakeShown(int patchNr);
    // The edited sound: the rows, with the edited values back in while Compare is pressed.
    std::vector<uint8_t> EditedSoundNotCompared() const;
    // Sends the parameter changes of one side on every open output.
    void SendChanges(const std::vector<tw::TParameterChange> &changes, tw::ChangeSide side);
    // Sets the sliders of the compared parameters to one side's values without sending.
    void ShowCompared(tw::ChangeSide side);
    // While Compare is pressed no slider can be moved.
    void SetSlidersReadOnly(bool readOnly);
    // The Compare button leaves its pressed state without sending or moving anything.
    void EndCompare();
    bool StoredSoundShown() const;
    void UpdateControls();
    int DeviceIndex() const;

    TEditorState &state_;
    TPresetWriting &presetWriting_;
    TSoundDesignControls &controls_;
    TMidiMonitor &monitor_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    TTransfer &transfer_;
    TLiveEditing &liveEditing_;

    tw::TEditHistory history_;
    const tw::TParameterLocks *locks_ = nullptr;
    // The value each slider stood at after its last move: the old value of the next change.
    // Rows 0-273, then Mod Source 2 rows 0-13.
    std::array<int, 274 + 14> sliderValues_{};
    bool comparing_ = false;
    // The differences between the edited sound (old) and the stored patch (new) while Compare
    // is pressed.
    std::vector<tw::TParameterChange> compared_;
    // The oscillator pages of the edited sound, shown again when Compare comes up.
    tw::TOscillatorPages pagesBeforeCompare_{true, true};
    // The dump of the patch shown in the rows, as it was shown (the slot may change later, by a
    // download): whether the rows hold edits is judged against it.
    std::vector<uint8_t> shownDump_;
    // The rows just before a patch is shown: the edited sound, what the module plays (the
    // stored patch while comparing), whether that was an edit, and the patch shown then.
    struct {
        std::vector<uint8_t> edited;
        std::vector<uint8_t> playing;
        bool heldEdits = false;
        int patchNr = -1;
    } beforeShow_;
};
