#pragma once
// Where the rows of parameter controls sit on the editing pages: which page or panel holds
// each row, at which height, and the places and sizes of the four controls of a row. Plain
// data and arithmetic (no Qt), so the layout can be checked without a window.
//
// Sizes are given in design units of 96 dots per inch and converted to the window's density
// by Scaled(): value x dpi / 96, to the nearest integer. The slider height (23) is not scaled.

#include <array>
#include <cstdint>
#include <string>

namespace tw {

// The containers of the editing pages that carry parameter rows.
enum class RowContainer : uint8_t {
    TabSheet_OSC12,
    Panel_OSC12,
    Filter1,
    TabSheet_OSC12_Main,
    TabSheet_Filter1ADSR,
    Panel_Filter1ADSR,
    TabSheet_Amp1Env,
    Panel_Amp1Env,
    TabSheet_AuxEnv1Blk,
    Panel_AuxEnv1Blk,
    TabSheet_AuxEnv2Blk,
    Panel_AuxEnv2Blk,
    TabSheet_LFO12,
    TabSheet_LFO34,
    Panel_General,
    TabSheet_General,
    TabSheet_OSC34,
    Panel_OSC34,
    TabSheet_OSC34_Main,
    Filter2,
    TabSheet_Filter2ADSR,
    Panel_Filter2ADSR,
    TabSheet_Amp2Env,
    Panel_Amp2Env,
    TabSheet_Reserved,
    Panel_Reserved,
};
constexpr int RowContainerCount = 26;
// The window's object name of the container ("TabSheet_OSC12", ...).
const char *RowContainerName(RowContainer container);

// Rows first..last of the parameter table on one container; row i has its base line at
// top + 35 * (i - first) (design units).
struct ParameterRun {
    int first;
    int last;
    RowContainer container;
    int top;
};
constexpr int RowPitch = 35;

// The runs of the parameter table in increasing row order, the order the rows are built in.
// Every row 0-273 lies in exactly one run. Reserved row 94 has the free line below row 115
// on the reserved page (385), so it covers no other row.
constexpr int ParameterRunCount = 92;
extern const std::array<ParameterRun, ParameterRunCount> ParameterLayout;

// One Mod Source 2 row on the free line between the Mod Source 1 rows of its partner and the
// rows that follow.
struct ModSource2Place {
    RowContainer container;
    int top;
};
extern const std::array<ModSource2Place, 14> ModSource2Layout;

// The run that holds parameter row 0-273, nullptr outside.
const ParameterRun *RunOfRow(int row);

// value x dpi / 96 to the nearest integer (halves away from zero).
int Scaled(int value, int dpi);

struct RowPoint {
    int left;
    int top;
};
struct RowRect {
    int left;
    int top;
    int width;
    int height;
};

// The places (relative to the container) of the four controls of a row. The labels are
// sized by their text, so only their place is given.
struct RowGeometry {
    RowContainer container;
    int baseLine; // y of the row in design units, before scaling
    RowPoint nameLabel;
    RowPoint valueLabel;
    RowRect slider;
    RowRect valueEdit;
};

constexpr int SliderHeight = 23;

// Slider width of parameter row 0-273: the scaled 300, a third for the on/off switches, half
// for the filter types, 5/9 for the LFO shapes and 4/9 for the legato row.
int SliderWidth(int row, int dpi);

// Geometry of parameter row 0-273 (row outside: a zeroed geometry on TabSheet_OSC12).
RowGeometry ParameterRowGeometry(int row, int dpi);
// Geometry of Mod Source 2 row 0-13 (row outside: a zeroed geometry).
RowGeometry ModSource2RowGeometry(int row, int dpi);

// The picture that shows a row's value (the filter type of row 42, the LFO shape of row
// 136): 38 x 19 (scaled), 15 to the right of the row's slider and 5 below its top, so that it
// sits beside the slider on the row's own line and covers no caption.
RowRect RowPictureGeometry(int row, int dpi);

// The caption of a row: its description when shorter than 23 characters, else its name.
std::string RowCaption(const char *name, const char *description);
std::string ParameterRowCaption(int row);
std::string ModSource2RowCaption(int row);

// A reserved row: caption and value label in grey, no slider.
bool IsReservedParameterRow(int row);
// The slider of a row is hidden when its hint is "X" (the reserved rows).
bool IsSliderHidden(int row);
// The slider's hint: the hint table's entry, or the description where that is empty.
std::string SliderHintOf(int row);

struct RowColour {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};
constexpr RowColour ReservedRowColour{153, 153, 153};
constexpr RowColour ModSource2CaptionColour{101, 102, 136};
constexpr RowColour ModSource2ValueColour{102, 102, 136};

// Font size (points) of the captions, value labels and the Mod Source 2 value edits.
constexpr int RowFontPointSize = 9;

} // namespace tw
