#pragma once
// Live editing with the parameter controls: builds one row per parameter of a patch (and one
// per Mod Source 2 choice) on the editing pages, sends a slider move at once as a parameter
// change on every open output, and shows a stored patch in the rows without sending.
//
// Reads from the editor state FamilyID, MidiChannel and SXMem; writes PatchEdited (an edit
// sets it, showing a stored patch clears it) and ShownPatchNr (showing a patch). Owns the
// parameter pages (TParameterPages); shows or hides the oscillator pairs' tabs (TPageTabs),
// says when the edited state may have changed (the store button follows it), and reports in
// the output monitor line and log (TMidiMonitor). Tells its listener (the sound design tools) of
// every slider move, of every patch shown and of every time the edits of the sound in the rows end.

#include <QObject>

#include <array>
#include <cstdint>

namespace tw {
struct TOscillatorPages;
} // namespace tw

class TPageTabs;
class TMidiMonitor;
class QLabel;
class QWidget;
class TMyECSlider;
class TMyEdit;
class TMyLabel;
class TPorts;
class TUserDialogs;
struct TEditorState;
struct TParameterPages;

// The name label, value label, value edit and slider of one parameter row.
struct TParameterControlSet {
    QLabel *NameLabel;
    TMyLabel *ValueLabel;
    TMyEdit *ValueEdit;
    TMyECSlider *Slider;
};

// The pages and parts live editing works on.
struct TLiveEditingParts {
    TEditorState &State;
    // The window's pages, its own among them.
    TPageTabs &Tabs;
    TParameterPages &Params;
    TMidiMonitor &Monitor;
    TUserDialogs &Dialogs;
    // The window: its density places the rows, its updates wait while a patch is shown.
    QWidget &Window;
    // The MIDI ports it sends to and listens on.
    const TPorts &Ports;
};

// Told what happens to the sound in the rows.
class TLiveEditingListener {
  public:
    virtual ~TLiveEditingListener() = default;
    // The slider of a parameter (0-273, or 330-343 for Mod Source 2) now stands at `value`.
    // SendEnabled() tells whether the move went to the module.
    virtual void SliderMoved(uint16_t parameterNumber, int value) = 0;
    // The edits made so far no longer belong to the sound in the rows or to the module they went
    // to: a download, a device switch or a channel change.
    virtual void EditingRestarted() = 0;
    // A stored patch is about to be set into the rows, which still hold the sound before it.
    virtual void PatchToBeShown(int patchNr) = 0;
    // The rows now show the stored patch (ShownPatchNr names it); nothing was sent.
    // `selectedOnModule`: a program change has just selected it on the module.
    virtual void PatchShown(int patchNr, bool selectedOnModule) = 0;
};

class TLiveEditing : public QObject {
    Q_OBJECT

  public:
    explicit TLiveEditing(const TLiveEditingParts &parts);

    void CreateParameterControls();
    void CreateModSource2Controls();
    void SetWaveshapeLimits(int deviceIndex);
    void UpdateValueLabel(int parameterNumber);
    void UpdateTypeImage(int row);
    // The picture of envelope e (index into tw::Envelopes()) from its stage rows.
    void UpdateEnvelopePicture(int envelope);
    // Sets every row from the stored dump of the patch, sending nothing. `selectedOnModule`:
    // a program change has just selected the patch on the module (a choice in the tree).
    void ShowPatchInControls(int patchNr, bool selectedOnModule = false);
    void ParameterSliderChange(TMyECSlider *slider);
    void ModSource2SliderChange(TMyECSlider *slider);
    // Sends a parameter change to every open output, or to output `port` alone (>= 0).
    void TrackBar_SendSysEx(uint8_t channel, uint16_t parameterNumber, uint8_t valueByte,
                            int port = -1);
    // Shows or hides the two oscillator-pair pages for a program type.
    void ShowOscillatorPages(int programType);
    void ShowOscillatorPages(const tw::TOscillatorPages &pages);
    tw::TOscillatorPages OscillatorPagesShown() const;
    // The page or panel of the window a layout entry names (index of tw::RowContainer).
    QWidget *ParameterRowContainer(int container) const;
    // Dots per inch of the window's coordinates, which the rows are placed and sized for.
    int ControlDensity() const;

    const std::array<TParameterControlSet, 274> &ParameterControls() const {
        return parameterControls_;
    }
    const std::array<TParameterControlSet, 14> &ModSource2Controls() const {
        return modSource2Controls_;
    }
    // A slider move is sent to the module (not while a stored patch is being shown).
    bool SendEnabled() const { return sendEnabled_; }

    void SetListener(TLiveEditingListener *listener) { listener_ = listener; }
    // Ends the edits of the sound in the rows (a download, a device switch); showing a patch
    // tells the listener of its own.
    void RestartEditing();
    // Both oscillator pairs' pages show their first sub-page.
    void ShowFirstSubPages();
    // The slider of a parameter number (0-273, or 330-343); nullptr for a number that has none.
    TMyECSlider *SliderOf(int parameterNumber) const;
    // Moves a slider as a move by hand does: its change handler runs, and sends the value when
    // `send` is true.
    void MoveSlider(int parameterNumber, int value, bool send);

  signals:
    // PatchEdited may have changed (an edit, a patch shown): the store button follows it.
    void EditedStateChanged();

  private:
    // Builds rows first..last of the parameter table on one container, run base line `top`.
    void CreateParameterRows(std::array<TParameterControlSet, 274> &controls, int first, int last,
                             int top, QWidget *container);
    // Builds Mod Source 2 row r on one container at base line `top`.
    void CreateModSource2Row(std::array<TParameterControlSet, 14> &controls, int row, int top,
                             QWidget *container);

    TEditorState &state_;
    TPageTabs &tabs_;
    TParameterPages &params_;
    TMidiMonitor &monitor_;
    const TPorts &ports_;
    TUserDialogs &dialogs_;
    QWidget &window_;

    std::array<TParameterControlSet, 274> parameterControls_{};
    std::array<TParameterControlSet, 14> modSource2Controls_{};
    bool sendEnabled_ = true;
    TLiveEditingListener *listener_ = nullptr;
};
