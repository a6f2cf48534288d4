// The rows of parameter controls on the editing pages: one row per parameter of a patch and
// one per Mod Source 2 selection, each a caption, a value label, a slider and a value box,
// placed by the layout tables of parameterlayout.h.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

#include "app/parts/liveediting.h"

#include "app/parts/pagetabs.h"
#include "app/widgets/envelopepicture.h"
#include "app/widgets/imagelist.h"
#include "app/widgets/myecslider.h"
#include "app/widgets/panel.h"
#include "app/widgets/picture.h"
#include "app/window/editorstate.h"
#include "app/window/guard.h"
#include "app/window/pages.h"
#include "app/window/ports.h"
#include "params/envelopes.h"
#include "params/parameterlayout.h"
#include "params/parameters.h"
#include "params/valuenames.h"
#include "synth/devices.h"

namespace {

QString Text(const std::string &utf8) {
    return QString::fromStdString(utf8);
}

// The hint tables write their line breaks as carriage returns.
QString HintText(const std::string &utf8) {
    QString text = Text(utf8);
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

void SetTextColour(QWidget *widget, tw::RowColour colour) {
    QPalette palette = widget->palette();
    // QLabel draws its text in the WindowText role, so only that colour changes.
    palette.setColor(QPalette::WindowText, QColor(colour.red, colour.green, colour.blue));
    widget->setPalette(palette);
}

// Only size and weight change; bold defaults to false, so a call without it also clears bold.
void SetPointSize(QWidget *widget, int points, bool bold = false) {
    QFont font = widget->font();
    font.setPointSize(points);
    font.setBold(bold);
    widget->setFont(font);
}

// A caption ends before the value box of its row; a bold caption that would run under the
// box (a wide system font with a long description) is drawn a little smaller instead of
// being covered, down to 7 points.
void FitCaption(QLabel *caption, int room) {
    QFont font = caption->font();
    // pointSizeF is -1 for a font sized in pixels; such a caption is left as it is.
    if (font.pointSizeF() <= 0)
        return;
    // The font shrinks in quarter points while the text is wider than `room`, stopping at 7 points
    // even if the text is still too wide. For example, a 9-point caption too wide for its room is
    // tried at 8.75, 8.5 and so on.
    while (QFontMetrics(font).horizontalAdvance(caption->text()) > room && font.pointSizeF() > 7.0)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    // A caption that already fits keeps its font untouched.
    if (font != caption->font())
        caption->setFont(font);
}

void Place(QWidget *widget, const tw::RowRect &r) {
    widget->setGeometry(r.left, r.top, r.width, r.height);
}

// The slider settings every row shares.
void SetUpSlider(TMyECSlider *slider, const tw::RowRect &r, int dpi) {
    Place(slider, r);
    slider->SetGrooveWidth(tw::Scaled(3, dpi));
    slider->SetIndent(2);
    slider->SetTickIndent(2);
    slider->SetTickLength(tw::Scaled(5, dpi));
    slider->SetKnobHeight(tw::Scaled(17, dpi));
}

} // namespace

TLiveEditing::TLiveEditing(const TLiveEditingParts &parts)
    : state_(parts.State), tabs_(parts.Tabs), params_(parts.Params), monitor_(parts.Monitor),
      ports_(parts.Ports), dialogs_(parts.Dialogs), window_(parts.Window) {}

// The density passed to every Scaled call when the rows are placed.
int TLiveEditing::ControlDensity() const {
    // Qt places widgets in device-independent pixels and draws the whole window at the
    // screen's device pixel ratio, so this is 96 unless the platform reports another density
    // for those coordinates.
    const int dpi = window_.logicalDpiX();
    // A density of zero or below falls back to 96.
    return dpi > 0 ? dpi : 96;
}

QWidget *TLiveEditing::ParameterRowContainer(int container) const {
    using C = tw::RowContainer;
    // The int comes from a RowContainer in the layout tables; a value outside the enum gives
    // nullptr.
    switch (static_cast<C>(container)) {
    case C::TabSheet_OSC12:
        return params_.TabSheet_OSC12;
    case C::Panel_OSC12:
        return params_.Panel_OSC12;
    case C::Filter1:
        return params_.Filter1;
    case C::TabSheet_OSC12_Main:
        return params_.TabSheet_OSC12_Main;
    case C::TabSheet_Filter1ADSR:
        return params_.TabSheet_Filter1ADSR;
    case C::Panel_Filter1ADSR:
        return params_.Panel_Filter1ADSR;
    case C::TabSheet_Amp1Env:
        return params_.TabSheet_Amp1Env;
    case C::Panel_Amp1Env:
        return params_.Panel_Amp1Env;
    case C::TabSheet_AuxEnv1Blk:
        return params_.TabSheet_AuxEnv1Blk;
    case C::Panel_AuxEnv1Blk:
        return params_.Panel_AuxEnv1Blk;
    case C::TabSheet_AuxEnv2Blk:
        return params_.TabSheet_AuxEnv2Blk;
    case C::Panel_AuxEnv2Blk:
        return params_.Panel_AuxEnv2Blk;
    case C::TabSheet_LFO12:
        return params_.TabSheet_LFO12;
    case C::TabSheet_LFO34:
        return params_.TabSheet_LFO34;
    case C::Panel_General:
        return params_.Panel_General;
    case C::TabSheet_General:
        // The General and Reserved sheets are the notebook's own pages, so they come from the page
        // tabs, not from params_.
        return tabs_.Sheet(TPage::General);
    case C::TabSheet_OSC34:
        return params_.TabSheet_OSC34;
    case C::Panel_OSC34:
        return params_.Panel_OSC34;
    case C::TabSheet_OSC34_Main:
        return params_.TabSheet_OSC34_Main;
    case C::Filter2:
        return params_.Filter2;
    case C::TabSheet_Filter2ADSR:
        return params_.TabSheet_Filter2ADSR;
    case C::Panel_Filter2ADSR:
        return params_.Panel_Filter2ADSR;
    case C::TabSheet_Amp2Env:
        return params_.TabSheet_Amp2Env;
    case C::Panel_Amp2Env:
        return params_.Panel_Amp2Env;
    case C::TabSheet_Reserved:
        return tabs_.Sheet(TPage::Reserved);
    case C::Panel_Reserved:
        return params_.Panel_Reserved;
    }
    return nullptr;
}

// Builds rows first to last, inclusive. Row i sits RowPitch * (i - first) below `top`, in layout
// units that are scaled only when placed. So row first+2 is at top + 2 * RowPitch.
void TLiveEditing::CreateParameterRows(std::array<TParameterControlSet, 274> &controls, int first,
                                       int last, int top, QWidget *container) {
    const int dpi = ControlDensity();
    for (int i = first; i <= last; ++i) {
        // Indices outside the parameter table build nothing; the rest of the run is still built.
        if (i < 0 || i >= tw::ParameterCount)
            continue;
        const tw::TParameterRec &rec = tw::ParameterTable[static_cast<size_t>(i)];
        const int y = top + tw::RowPitch * (i - first);
        // Reserved rows are still built, only drawn in their own colour.
        const bool reserved = tw::IsReservedParameterRow(i);
        const QString description = Text(rec.Description);
        TParameterControlSet &set = controls[static_cast<size_t>(i)];

        auto *name = new TMyLabel(container);
        name->setObjectName(QStringLiteral("NameLabel%1").arg(i));
        name->ParameterIndex = i;
        name->setText(Text(tw::RowCaption(rec.Name, rec.Description)));
        SetPointSize(name, tw::RowFontPointSize, true);
        name->setToolTip(description);
        if (reserved)
            SetTextColour(name, tw::ReservedRowColour);
        // Within a row, the caption sits 18 units down, the slider and value box 13 down, and the
        // value label at the top.
        name->move(tw::Scaled(8, dpi), tw::Scaled(y + 18, dpi));
        // The caption starts at x 8 and the value box at 140, so its room is the gap between them
        // less 2 units.
        FitCaption(name, tw::Scaled(140 - 8 - 2, dpi));
        // Sizing comes after the fit, so the label's size follows the final font.
        name->adjustSize();
        set.NameLabel = name;

        auto *value = new TMyLabel(container);
        value->setObjectName(QStringLiteral("ValueLabel%1").arg(i));
        value->ParameterIndex = i;
        SetPointSize(value, tw::RowFontPointSize);
        if (reserved)
            SetTextColour(value, tw::ReservedRowColour);
        value->move(tw::Scaled(240, dpi), tw::Scaled(y, dpi));
        value->adjustSize();
        set.ValueLabel = value;

        auto *slider = new TMyECSlider(container);
        slider->setObjectName(QStringLiteral("Slider%1").arg(i));
        slider->ParameterIndex = i;
        // The slider starts at x 190. Its width comes per row from SliderWidth, and SliderHeight
        // is passed unscaled.
        SetUpSlider(slider,
                    {tw::Scaled(190, dpi), tw::Scaled(y + 13, dpi), tw::SliderWidth(i, dpi),
                     tw::SliderHeight},
                    dpi);
        slider->SetMin(rec.Min);
        slider->SetMax(rec.Max);
        slider->setToolTip(HintText(tw::SliderHintOf(i)));
        slider->setAccessibleName(description);
        ConnectGuarded(dialogs_, slider, &TMyECSlider::OnChange, this,
                       &TLiveEditing::ParameterSliderChange);
        // A hidden slider is still stored in set.Slider, so code that reads the row's value
        // through it still finds it.
        if (tw::IsSliderHidden(i))
            slider->hide();
        set.Slider = slider;

        auto *edit = new TMyEdit(container);
        edit->setObjectName(QStringLiteral("ValueEdit%1").arg(i));
        edit->ParameterIndex = i;
        // The box only shows the value; changes come through the slider.
        edit->setReadOnly(true);
        Place(edit, {tw::Scaled(140, dpi), tw::Scaled(y + 13, dpi), tw::Scaled(43, dpi),
                     tw::Scaled(22, dpi)});
        edit->setToolTip(description);
        edit->setAccessibleName(description);
        // The box starts with the slider's value as it stands before any patch is shown.
        edit->setText(QString::number(slider->Value()));
        set.ValueEdit = edit;
    }
}

// Builds one Mod Source 2 row at `top`. Its width is fixed at 300, its box is 24 units high, its
// caption sits at top+17, and its colours are always set.
void TLiveEditing::CreateModSource2Row(std::array<TParameterControlSet, 14> &controls, int row,
                                       int top, QWidget *container) {
    // A row outside the Mod Source 2 table builds nothing.
    if (row < 0 || row >= tw::ModSource2Count)
        return;
    const int dpi = ControlDensity();
    const tw::TParameterRec &rec = tw::ModSource2Table[static_cast<size_t>(row)];
    const QString description = Text(rec.Description);
    TParameterControlSet &set = controls[static_cast<size_t>(row)];

    auto *slider = new TMyECSlider(container);
    slider->setObjectName(QStringLiteral("ModSource2Slider%1").arg(row));
    // This holds the row of the Mod Source 2 table, not the parameter number the locks use.
    slider->ParameterIndex = row;
    SetUpSlider(
        slider,
        {tw::Scaled(190, dpi), tw::Scaled(top + 13, dpi), tw::Scaled(300, dpi), tw::SliderHeight},
        dpi);
    slider->SetMin(rec.Min);
    slider->SetMax(rec.Max);
    slider->setToolTip(HintText(tw::ModSource2Hint(row)));
    slider->setAccessibleName(description);
    ConnectGuarded(dialogs_, slider, &TMyECSlider::OnChange, this,
                   &TLiveEditing::ModSource2SliderChange);
    set.Slider = slider;

    auto *edit = new TMyEdit(container);
    edit->setObjectName(QStringLiteral("ModSource2ValueEdit%1").arg(row));
    edit->ParameterIndex = row;
    edit->setReadOnly(true);
    Place(edit, {tw::Scaled(140, dpi), tw::Scaled(top + 13, dpi), tw::Scaled(43, dpi),
                 tw::Scaled(24, dpi)});
    edit->setToolTip(description);
    edit->setAccessibleName(description);
    // Unlike the parameter rows, this value box gets the row font size.
    SetPointSize(edit, tw::RowFontPointSize);
    edit->setText(QString::number(slider->Value()));
    set.ValueEdit = edit;

    auto *name = new TMyLabel(container);
    name->setObjectName(QStringLiteral("ModSource2NameLabel%1").arg(row));
    name->ParameterIndex = row;
    name->setText(Text(tw::RowCaption(rec.Name, rec.Description)));
    SetPointSize(name, tw::RowFontPointSize, true);
    name->setToolTip(description);
    SetTextColour(name, tw::ModSource2CaptionColour);
    name->move(tw::Scaled(8, dpi), tw::Scaled(top + 17, dpi));
    FitCaption(name, tw::Scaled(140 - 8 - 2, dpi));
    name->adjustSize();
    set.NameLabel = name;

    auto *value = new TMyLabel(container);
    value->setObjectName(QStringLiteral("ModSource2ValueLabel%1").arg(row));
    value->ParameterIndex = row;
    SetPointSize(value, tw::RowFontPointSize);
    value->setToolTip(description);
    SetTextColour(value, tw::ModSource2ValueColour);
    value->move(tw::Scaled(240, dpi), tw::Scaled(top, dpi));
    value->adjustSize();
    set.ValueLabel = value;
}

void TLiveEditing::CreateParameterControls() {
    // Each run of ParameterLayout becomes a block of rows in its own container.
    for (const tw::ParameterRun &run : tw::ParameterLayout)
        CreateParameterRows(parameterControls_, run.first, run.last, run.top,
                            ParameterRowContainer(static_cast<int>(run.container)));
    // The oscillator pages follow the program type in the rows from the start, as they do
    // after every change of it.
    if (TMyECSlider *programType = SliderOf(tw::ProgramTypeRow))
        ShowOscillatorPages(programType->Value());
}

void TLiveEditing::CreateModSource2Controls() {
    for (int row = 0; row < tw::ModSource2Count; ++row) {
        const tw::ModSource2Place &place = tw::ModSource2Layout[static_cast<size_t>(row)];
        CreateModSource2Row(modSource2Controls_, row, place.top,
                            ParameterRowContainer(static_cast<int>(place.container)));
    }
}

void TLiveEditing::SetWaveshapeLimits(int deviceIndex) {
    // Lowering the maximum clamps a slider standing above it; its change handler then sends
    // the clamped value to the module. No device chosen leaves the maxima as they are.
    if (!tw::DeviceByIndex(deviceIndex))
        return;
    // Each waveshape row gets the maximum RowMax gives for this device.
    for (int row : tw::WaveshapeRows) {
        TMyECSlider *slider = parameterControls_[static_cast<size_t>(row)].Slider;
        // Rows without a slider are skipped.
        if (slider)
            slider->SetMax(tw::RowMax(row, deviceIndex));
    }
}

void TLiveEditing::UpdateTypeImage(int row) {
    // Every change of a row's value comes here (a move, a patch shown, undo, mutate), so the
    // envelope pictures follow their stage rows from here.
    if (const int envelope = tw::EnvelopeOfStageRow(row); envelope >= 0) {
        UpdateEnvelopePicture(envelope);
        return;
    }
    // Besides the envelope stages, only two rows drive a picture: 42 the filter type image, 136
    // the waveshape image.
    if (row != 42 && row != 136)
        return;
    TMyECSlider *slider = parameterControls_[static_cast<size_t>(row)].Slider;
    if (!slider)
        return;
    const int x = slider->Value();
    // A value outside 0-3 (filter) or 0-4 (waveshape), or a missing image widget, keeps the old
    // picture. A value of 2 on row 42 loads the filter image list's resource 2.
    if (row == 42 && x >= 0 && x <= 3 && params_.ImageListFilter && params_.ImageFilterType) {
        params_.ImageFilterType->Load(params_.ImageListFilter->Resource(x));
    } else if (row == 136 && x >= 0 && x <= 4 && params_.ImageListWaveshapes &&
               params_.ImageWaveshapeType) {
        params_.ImageWaveshapeType->Load(params_.ImageListWaveshapes->Resource(x));
    }
}

void TLiveEditing::UpdateEnvelopePicture(int envelope) {
    // An envelope without a picture slot, or with an empty one, draws nothing.
    if (envelope < 0 || envelope >= static_cast<int>(params_.EnvelopePictures.size()))
        return;
    TEnvelopePicture *picture = params_.EnvelopePictures[static_cast<size_t>(envelope)];
    if (!picture)
        return;
    // The values start at zero, so a stage without a slider is drawn as 0.
    tw::TEnvelopeValues values{};
    const auto &rows = tw::Envelopes()[static_cast<size_t>(envelope)].StageRows;
    for (size_t s = 0; s < rows.size(); ++s) {
        const TMyECSlider *slider = parameterControls_[static_cast<size_t>(rows[s])].Slider;
        values[s] = slider ? slider->Value() : 0;
    }
    picture->SetValues(values);
}
