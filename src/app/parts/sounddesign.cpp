// Undo and redo, Compare and Mutate over the parameter rows: each works through the sliders, so
// that what the module gets is what a move by hand would send.

#include <QAction>
#include <QEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "app/parts/sounddesign.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/midimonitor.h"
#include "app/parts/presetwriting.h"
#include "app/parts/transfer.h"
#include "app/widgets/myecslider.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/ports.h"
#include "midi/mididevices.h"
#include "params/parameters.h"
#include "synth/sounddesign.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

namespace {

// The slot of a parameter number in the slider values: rows 0-273, then Mod Source 2; -1 for a
// number that has no slider.
int SliderSlot(int parameterNumber) {
    if (parameterNumber >= 0 && parameterNumber < tw::ParameterCount)
        return parameterNumber;
    const int row = parameterNumber - tw::ModSource2FirstNumber;
    if (row >= 0 && row < tw::ModSource2Count)
        return tw::ParameterCount + row;
    return -1;
}

int SlotNumber(int slot) {
    return slot < tw::ParameterCount ? slot : tw::ModSource2FirstNumber + slot - tw::ParameterCount;
}

// A menu text shows an ampersand of a description ("Mod Source 1 & 2") as it stands.
QString MenuText(const std::string &text) {
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

int SideValue(const tw::TParameterChange &change, tw::ChangeSide side) {
    return side == tw::ChangeSide::New ? change.newValue : change.oldValue;
}

} // namespace

TSoundDesign::TSoundDesign(const TSoundDesignParts &parts)
    : state_(parts.State), presetWriting_(parts.PresetWriting), controls_(parts.Controls),
      monitor_(parts.Monitor), ports_(parts.Ports), dialogs_(parts.Dialogs),
      transfer_(parts.Transfer), liveEditing_(parts.LiveEditing) {}

TSoundDesign::~TSoundDesign() {
    liveEditing_.SetListener(nullptr);
}

void TSoundDesign::ConnectHandlers() {
    for (size_t slot = 0; slot < sliderValues_.size(); ++slot)
        if (const TMyECSlider *slider = liveEditing_.SliderOf(SlotNumber(static_cast<int>(slot))))
            sliderValues_[slot] = slider->Value();
    liveEditing_.SetListener(this);

    ConnectGuarded(dialogs_, controls_.ActionUndo, &QAction::triggered, this,
                   &TSoundDesign::ActionUndoExecute);
    ConnectGuarded(dialogs_, controls_.ActionRedo, &QAction::triggered, this,
                   &TSoundDesign::ActionRedoExecute);
    ConnectGuarded(dialogs_, controls_.ButtonCompare, &QPushButton::toggled, this,
                   &TSoundDesign::ButtonCompareToggled);
    ConnectGuarded(dialogs_, controls_.ButtonMutate, &QPushButton::clicked, this,
                   &TSoundDesign::ButtonMutateClick);
    // Before the store itself: storing while comparing stores the edited sound, so it comes
    // back to the module first.
    connect(&presetWriting_, &TPresetWriting::StoreAboutToRun, this, [this] {
        if (comparing_)
            controls_.ButtonCompare->setChecked(false);
    });
    // Compare follows the save button, which shows whether there is an edit to store.
    connect(&presetWriting_, &TPresetWriting::StoreEnabledChanged, this,
            &TSoundDesign::UpdateControls);
    UpdateControls();
}

void TSoundDesign::SetClock(tw::TEditHistory::Clock clock) {
    history_ = tw::TEditHistory(std::move(clock));
    UpdateControls();
}

void TSoundDesign::SliderMoved(uint16_t parameterNumber, int value) {
    const int slot = SliderSlot(parameterNumber);
    if (slot < 0)
        return;
    const int old = sliderValues_[static_cast<size_t>(slot)];
    sliderValues_[static_cast<size_t>(slot)] = value;
    // Only a move that went to the module is the user's; showing a patch sends nothing.
    if (!liveEditing_.SendEnabled() || history_.Suspended())
        return;
    history_.RecordChange({parameterNumber, old, value});
    UpdateControls();
}

void TSoundDesign::EditingRestarted() {
    if (comparing_)
        EndCompare();
    history_.Clear();
    UpdateControls();
}

void TSoundDesign::PatchToBeShown(int) {
    beforeShow_.playing = EditedSound();
    beforeShow_.edited = EditedSoundNotCompared();
    beforeShow_.patchNr = state_.ShownPatchNr;
    // With no patch shown (the start, a device switch) the rows hold nothing to keep.
    beforeShow_.heldEdits = state_.ShownPatchNr >= 0 &&
                            tw::RowsHoldEdits(shownDump_, beforeShow_.edited, DeviceIndex());
}

void TSoundDesign::PatchShown(int patchNr, bool selectedOnModule) {
    if (comparing_)
        EndCompare();
    const std::vector<uint8_t> &shown = state_.SXMem->Slot(static_cast<uint16_t>(patchNr));
    const int device = DeviceIndex();
    const bool step = history_.RecordShow(tw::CompareSounds(beforeShow_.edited, shown, device),
                                          {beforeShow_.patchNr, patchNr}, beforeShow_.heldEdits);
    // The module keeps an edited sound over the program change that selected the patch: the
    // parameters in which what it plays differs from the patch go out, so that it plays the
    // patch the rows show. With nothing edited the program change alone does. Other shows
    // (a ROM copy, a file load) run inside a write of their own, whose messages to the module
    // must not be mixed with these.
    if (step && selectedOnModule)
        SendChanges(tw::CompareSounds(beforeShow_.playing, shown, device), tw::ChangeSide::New);
    shownDump_ = shown;
    UpdateControls();
}

void TSoundDesign::MakeShown(int patchNr) {
    const bool stored = state_.SXMem && patchNr >= 0 && patchNr < state_.SXMem->PatchCount() &&
                        state_.SXMem->HasDump(static_cast<uint16_t>(patchNr));
    state_.ShownPatchNr = stored ? patchNr : -1;
    shownDump_ =
        stored ? state_.SXMem->Slot(static_cast<uint16_t>(patchNr)) : std::vector<uint8_t>{};
    transfer_.MakePatchCurrent(state_.ShownPatchNr);
}

void TSoundDesign::ActionUndoExecute() {
    // A parameter change inside a transfer would land in the edit buffer a ROM copy stores.
    if (comparing_ || transfer_.TransferRunning())
        return;
    if (const std::optional<tw::TEditStep> step = history_.Undo())
        ApplyStep(*step, tw::ChangeSide::Old);
    UpdateControls();
}

void TSoundDesign::ActionRedoExecute() {
    if (comparing_ || transfer_.TransferRunning())
        return;
    if (const std::optional<tw::TEditStep> step = history_.Redo())
        ApplyStep(*step, tw::ChangeSide::New);
    UpdateControls();
}

void TSoundDesign::ApplyStep(const tw::TEditStep &step, tw::ChangeSide side) {
    tw::TEditHistory::Suspend notRecorded(history_);
    for (const tw::TParameterChange &change : step.changes)
        liveEditing_.MoveSlider(change.parameterNumber, SideValue(change, side), true);
    if (step.shown)
        MakeShown(side == tw::ChangeSide::Old ? step.shown->before : step.shown->after);
}

void TSoundDesign::ButtonCompareToggled(bool pressed) {
    if (pressed == comparing_)
        return;
    if (pressed) {
        if (!controls_.ButtonCompare->isEnabled() || !StoredSoundShown()) {
            const QSignalBlocker quiet(controls_.ButtonCompare);
            controls_.ButtonCompare->setChecked(false);
            return;
        }
        const std::vector<uint8_t> &stored =
            state_.SXMem->Slot(static_cast<uint16_t>(state_.ShownPatchNr));
        compared_ = tw::CompareSounds(EditedSound(), stored, DeviceIndex());
        comparing_ = true;
        pagesBeforeCompare_ = liveEditing_.OscillatorPagesShown();
        SendChanges(compared_, tw::ChangeSide::New);
        ShowCompared(tw::ChangeSide::New);
        // The pages as showing the stored patch sets them, whichever sliders moved.
        liveEditing_.ShowOscillatorPages(tw::ParameterValue(stored, tw::ProgramTypeRow));
        SetSlidersReadOnly(true);
    } else {
        SendChanges(compared_, tw::ChangeSide::Old);
        ShowCompared(tw::ChangeSide::Old);
        // The rows hold the edited sound again, and with it its pages.
        liveEditing_.ShowOscillatorPages(pagesBeforeCompare_);
        SetSlidersReadOnly(false);
        comparing_ = false;
        compared_.clear();
    }
    UpdateControls();
}

void TSoundDesign::SendChanges(const std::vector<tw::TParameterChange> &changes,
                               tw::ChangeSide side) {
    const std::vector<std::string> texts =
        tw::ParameterChangeTexts(changes, side, state_.FamilyID, state_.MidiChannel);
    ports_.ForEachOpenOutput([&](int port) {
        try {
            for (const std::string &text : texts)
                ports_.Out().SendSysExText(port, text);
        } catch (...) {
            // The other outputs still get the whole sound.
            dialogs_.ShowMessage(QStringLiteral("EXCEPTION in TSoundDesign.SendChanges()"));
        }
    });
}

void TSoundDesign::ShowCompared(tw::ChangeSide side) {
    for (const tw::TParameterChange &change : compared_)
        liveEditing_.MoveSlider(change.parameterNumber, SideValue(change, side), false);
}

void TSoundDesign::SetSlidersReadOnly(bool readOnly) {
    for (size_t slot = 0; slot < sliderValues_.size(); ++slot)
        if (TMyECSlider *slider = liveEditing_.SliderOf(SlotNumber(static_cast<int>(slot))))
            slider->setEnabled(!readOnly);
}

void TSoundDesign::EndCompare() {
    comparing_ = false;
    compared_.clear();
    SetSlidersReadOnly(false);
    const QSignalBlocker quiet(controls_.ButtonCompare);
    controls_.ButtonCompare->setChecked(false);
}

void TSoundDesign::ButtonMutateClick() {
    // Only a patch shown in the rows is mutated: the rows hold nothing else worth it.
    if (comparing_ || transfer_.TransferRunning() || state_.ShownPatchNr < 0)
        return;
    const int amount = controls_.SpinEdit_MutateAmount->value();
    const tw::TMutation mutation =
        tw::MutateSound(EditedSound(), amount, tw::NewMutationSeed(), DeviceIndex(),
                        locks_ ? *locks_ : tw::TParameterLocks{});
    ApplyStep({mutation.changes, tw::MutateCaption, std::nullopt}, tw::ChangeSide::New);
    history_.RecordStep(mutation.changes, tw::MutateCaption);
    monitor_.LogOutput(QStringLiteral("Mutate %1 %: %2 parameters moved, seed %3")
                           .arg(amount)
                           .arg(mutation.changes.size())
                           .arg(mutation.seed));
    UpdateControls();
}

bool TSoundDesign::ApplyToolStep(const std::vector<tw::TParameterChange> &changes,
                                 const std::string &caption, bool send) {
    if (comparing_ || transfer_.TransferRunning())
        return false;
    {
        tw::TEditHistory::Suspend notRecorded(history_);
        for (const tw::TParameterChange &change : changes)
            liveEditing_.MoveSlider(change.parameterNumber, change.newValue, send);
    }
    history_.RecordStep(changes, caption);
    UpdateControls();
    return true;
}

std::vector<uint8_t> TSoundDesign::EditedSound() const {
    std::vector<uint8_t> dump;
    if (StoredSoundShown())
        dump = state_.SXMem->Slot(static_cast<uint16_t>(state_.ShownPatchNr));
    else
        dump.assign(tw::DumpSize, 0);
    for (uint16_t number : tw::DumpParameterNumbers())
        if (const TMyECSlider *slider = liveEditing_.SliderOf(number))
            tw::SetSliderValueInDump(dump, number, slider->Value());
    return dump;
}

std::vector<uint8_t> TSoundDesign::EditedSoundNotCompared() const {
    std::vector<uint8_t> dump = EditedSound();
    if (comparing_)
        tw::ApplyChanges(dump, compared_, tw::ChangeSide::Old);
    return dump;
}

bool TSoundDesign::StoredSoundShown() const {
    return state_.SXMem && state_.ShownPatchNr >= 0 &&
           state_.ShownPatchNr < state_.SXMem->PatchCount() &&
           state_.SXMem->HasDump(static_cast<uint16_t>(state_.ShownPatchNr));
}

int TSoundDesign::DeviceIndex() const {
    return state_.DeviceIndex;
}

void TSoundDesign::UpdateControls() {
    controls_.ActionUndo->setText(MenuText(history_.UndoText()));
    controls_.ActionUndo->setEnabled(!comparing_ && history_.CanUndo());
    controls_.ActionRedo->setText(MenuText(history_.RedoText()));
    controls_.ActionRedo->setEnabled(!comparing_ && history_.CanRedo());
    controls_.ButtonMutate->setEnabled(!comparing_ && state_.ShownPatchNr >= 0);
    controls_.ButtonCompare->setEnabled(
        comparing_ || (state_.PatchEdited && presetWriting_.StoreEnabled() && StoredSoundShown()));
}
