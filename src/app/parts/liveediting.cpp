// The live path between the parameter rows, the stored patches and the module: a slider
// move is sent at once as a parameter change on every open output; showing a stored patch
// sets every row and sends nothing.

#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/parts/liveediting.h"

#include "app/dialogs/userdialogs.h"
#include "app/parts/midimonitor.h"
#include "app/parts/pagetabs.h"
#include "app/widgets/myecslider.h"
#include "app/window/editorstate.h"
#include "app/window/pages.h"
#include "app/window/ports.h"
#include "midi/mididevices.h"
#include "params/parameters.h"
#include "params/valuelabel.h"
#include "synth/sounddesign.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

namespace {

// The signed value of a slider's value byte.
int8_t ValueByteOf(const TMyECSlider *slider) {
    return static_cast<int8_t>(static_cast<uint8_t>(slider->Value() & 0xFF));
}

// A value box is rewritten only when its text changes: a line edit lays its text out anew on
// every write, and showing a patch writes most boxes twice (decoded value, then handler).
void SetEditText(QLineEdit *edit, const QString &text) {
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

void TLiveEditing::ShowOscillatorPages(int programType) {
    ShowOscillatorPages(tw::OscillatorPagesFor(programType));
}

void TLiveEditing::ShowOscillatorPages(const tw::TOscillatorPages &pages) {
    tabs_.SetTabVisible(TPage::OSC12, pages.pair1);
    tabs_.SetTabVisible(TPage::OSC34, pages.pair2);
}

tw::TOscillatorPages TLiveEditing::OscillatorPagesShown() const {
    return {tabs_.IsTabVisible(TPage::OSC12), tabs_.IsTabVisible(TPage::OSC34)};
}

void TLiveEditing::ParameterSliderChange(TMyECSlider *slider) {
    if (!slider)
        return;
    const int row = slider->ParameterIndex;
    if (row < 0 || row >= tw::ParameterCount)
        return;
    state_.PatchEdited = true;
    const int8_t v = ValueByteOf(slider);
    SetEditText(parameterControls_[static_cast<size_t>(row)].ValueEdit, QString::number(v));
    UpdateValueLabel(row);
    UpdateTypeImage(row);
    if (sendEnabled_)
        TrackBar_SendSysEx(state_.MidiChannel, tw::ParameterNumber(row), static_cast<uint8_t>(v));
    if (row == tw::ProgramTypeRow)
        ShowOscillatorPages(slider->Value());
    if (listener_)
        listener_->SliderMoved(static_cast<uint16_t>(row), slider->Value());
}

void TLiveEditing::ModSource2SliderChange(TMyECSlider *slider) {
    if (!slider)
        return;
    const int row = slider->ParameterIndex;
    if (row < 0 || row >= tw::ModSource2Count)
        return;
    state_.PatchEdited = true;
    const int8_t v = ValueByteOf(slider);
    SetEditText(modSource2Controls_[static_cast<size_t>(row)].ValueEdit, QString::number(v));
    const uint16_t number = tw::ModSource2ParameterNumber(row);
    if (sendEnabled_)
        TrackBar_SendSysEx(state_.MidiChannel, number, static_cast<uint8_t>(v));
    UpdateValueLabel(number);
    monitor_.LogInput(QStringLiteral("TTrackBarExtChange value = ") + QString::number(v));
    if (listener_)
        listener_->SliderMoved(number, slider->Value());
}

void TLiveEditing::RestartEditing() {
    if (listener_)
        listener_->EditingRestarted();
}

TMyECSlider *TLiveEditing::SliderOf(int parameterNumber) const {
    if (parameterNumber >= 0 && parameterNumber < tw::ParameterCount)
        return parameterControls_[static_cast<size_t>(parameterNumber)].Slider;
    const int row = parameterNumber - tw::ModSource2FirstNumber;
    if (row >= 0 && row < tw::ModSource2Count)
        return modSource2Controls_[static_cast<size_t>(row)].Slider;
    return nullptr;
}

void TLiveEditing::MoveSlider(int parameterNumber, int value, bool send) {
    TMyECSlider *slider = SliderOf(parameterNumber);
    if (!slider)
        return;
    const bool sending = sendEnabled_;
    sendEnabled_ = send;
    slider->SetPosition(value);
    sendEnabled_ = sending;
}

void TLiveEditing::TrackBar_SendSysEx(uint8_t channel, uint16_t parameterNumber, uint8_t valueByte,
                                      int only) {
    const auto value = static_cast<int8_t>(valueByte);
    try {
        ports_.ForEachOpenOutput([&](int port) {
            if (only >= 0 && port != only)
                return;
            ports_.Out().SendSysExText(port, tw::SYSEXstr_ParameterChange(state_.FamilyID, channel,
                                                                          parameterNumber, value));
            monitor_.ShowOutput(QStringLiteral("SysEx $") +
                                QString::fromStdString(tw::ShortintToNibbleStr(value)));
        });
    } catch (...) {
        // The rest of this one change is dropped; the control keeps its new value and the next
        // movement tries again.
        dialogs_.ShowMessage(QStringLiteral("EXCEPTION in TMainForm.TrackBar_SendSysEx()"));
    }
}

void TLiveEditing::UpdateValueLabel(int parameterNumber) {
    emit EditedStateChanged();
    TParameterControlSet *set = nullptr;
    if (parameterNumber >= 0 && parameterNumber < tw::ParameterCount)
        set = &parameterControls_[static_cast<size_t>(parameterNumber)];
    else if (parameterNumber >= tw::ModSource2FirstNumber &&
             parameterNumber < tw::ModSource2FirstNumber + tw::ModSource2Count)
        set =
            &modSource2Controls_[static_cast<size_t>(parameterNumber - tw::ModSource2FirstNumber)];
    if (!set || !set->Slider || !set->ValueLabel)
        return;
    const std::optional<std::string> text =
        tw::UpdatedValueLabelText(parameterNumber, set->Slider->Value(), state_.DeviceIndex);
    if (!text)
        return;
    const QString caption = QString::fromStdString(*text);
    if (caption == set->ValueLabel->text())
        return; // sizing a label again costs a text layout
    set->ValueLabel->setText(caption);
    set->ValueLabel->adjustSize();
}

void TLiveEditing::ShowPatchInControls(int patchNr, bool selectedOnModule) {
    // Only a slot holding one complete dump is shown; anything else leaves the rows as they are.
    if (!state_.SXMem || patchNr < 0 || patchNr >= state_.SXMem->PatchCount())
        return;
    if (!state_.SXMem->HasDump(static_cast<uint16_t>(patchNr)))
        return;
    const std::vector<uint8_t> dump = state_.SXMem->Slot(static_cast<uint16_t>(patchNr));
    if (listener_)
        listener_->PatchToBeShown(patchNr);

    // The handlers that run while the rows are set send nothing; window updates wait for the end.
    struct Suspend {
        TLiveEditing &editing;
        bool updates;
        explicit Suspend(TLiveEditing &e) : editing(e), updates(e.window_.updatesEnabled()) {
            editing.sendEnabled_ = false;
            editing.window_.setUpdatesEnabled(false);
        }
        ~Suspend() {
            editing.sendEnabled_ = true;
            editing.window_.setUpdatesEnabled(updates);
        }
    } suspend(*this);

    for (int i = 0; i < tw::ParameterCount; ++i) {
        const size_t offset = tw::DumpOffset(i);
        const int8_t v = tw::NibblePairToShortint(dump[offset], dump[offset + 1]);
        TParameterControlSet &set = parameterControls_[static_cast<size_t>(i)];
        SetEditText(set.ValueEdit, QString::number(v));
        if (i == tw::ProgramTypeRow) {
            set.Slider->SetPosition(v);
            ShowOscillatorPages(v);
        }
        if (i == tw::CoupledModSourceRow) {
            set.Slider->SetPosition(tw::ModSource1OfValue(v));
            modSource2Controls_[tw::CoupledModSource2Row].Slider->SetPosition(
                tw::ModSource2OfValue(v));
            // Its label as well where the slider stood there already and so did not move.
            UpdateValueLabel(tw::ModSource2FirstNumber + tw::CoupledModSource2Row);
        } else if (tw::IsLowNibbleRow(i)) {
            set.Slider->SetPosition(v & 0x0F);
        } else {
            set.Slider->SetPosition(v);
        }
        UpdateValueLabel(i);
        UpdateTypeImage(i);
    }
    // The rows now show the stored patch as it is: the handlers that ran while they were set
    // edited nothing, so the edited-sound state and its button start afresh.
    state_.PatchEdited = false;
    state_.ShownPatchNr = patchNr;
    emit EditedStateChanged();
    params_.ExtendedNotebookSub1->setCurrentWidget(params_.TabSheet_OSC12_Main);
    if (listener_)
        listener_->PatchShown(patchNr, selectedOnModule);
}

void TLiveEditing::ShowFirstSubPages() {
    params_.ExtendedNotebookSub1->setCurrentIndex(0);
    params_.ExtendedNotebookSub2->setCurrentIndex(0);
}
