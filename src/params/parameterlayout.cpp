/*
 * Holds the static tables that place each parameter row and each Mod Source 2 row on a container.
 * From them it computes the scaled places and sizes of a row's labels, slider, value edit and
 * value picture. ParameterRowGeometry finds a row's run with RunOfRow and derives the base line
 * from the run's top, while Mod Source 2 rows take a fixed top from ModSource2Layout. Every
 * coordinate passes through Scaled. Captions, reserved-row checks and slider hints read the
 * parameter table and the hint table.
 */
#include "params/parameterlayout.h"

#include <cmath>
#include <cstring>

#include "params/parameters.h"
#include "params/valuenames.h"

namespace tw {

namespace {
using C = RowContainer;
} // namespace

// The enum value is the index, so this array must follow the RowContainer order; any value past
// the end gives an empty string.
const char *RowContainerName(RowContainer container) {
    static constexpr std::array<const char *, RowContainerCount> names{"TabSheet_OSC12",
                                                                       "Panel_OSC12",
                                                                       "Filter1",
                                                                       "TabSheet_OSC12_Main",
                                                                       "TabSheet_Filter1ADSR",
                                                                       "Panel_Filter1ADSR",
                                                                       "TabSheet_Amp1Env",
                                                                       "Panel_Amp1Env",
                                                                       "TabSheet_AuxEnv1Blk",
                                                                       "Panel_AuxEnv1Blk",
                                                                       "TabSheet_AuxEnv2Blk",
                                                                       "Panel_AuxEnv2Blk",
                                                                       "TabSheet_LFO12",
                                                                       "TabSheet_LFO34",
                                                                       "Panel_General",
                                                                       "TabSheet_General",
                                                                       "TabSheet_OSC34",
                                                                       "Panel_OSC34",
                                                                       "TabSheet_OSC34_Main",
                                                                       "Filter2",
                                                                       "TabSheet_Filter2ADSR",
                                                                       "Panel_Filter2ADSR",
                                                                       "TabSheet_Amp2Env",
                                                                       "Panel_Amp2Env",
                                                                       "TabSheet_Reserved",
                                                                       "Panel_Reserved"};
    const auto i = static_cast<size_t>(container);
    return i < names.size() ? names[i] : "";
}

// In row order. Each page lists its rows top-down in steps of 35, with one free line left for
// the Mod Source 2 row of the page's Mod Source 1 rows.
const std::array<ParameterRun, ParameterRunCount> ParameterLayout{{
    {0, 2, C::TabSheet_OSC12, 0},
    {3, 3, C::TabSheet_Reserved, 35},
    {4, 6, C::TabSheet_OSC12, 105},
    {7, 7, C::TabSheet_Reserved, 70},
    {8, 10, C::TabSheet_OSC12, 210},
    {11, 11, C::TabSheet_OSC12, 350},
    {12, 14, C::TabSheet_OSC12, 420},
    {15, 16, C::TabSheet_OSC12, 560},
    {17, 19, C::Panel_OSC12, 0},
    {20, 20, C::TabSheet_Reserved, 105},
    {21, 23, C::Panel_OSC12, 105},
    {24, 24, C::TabSheet_Reserved, 140},
    {25, 27, C::Panel_OSC12, 210},
    {28, 28, C::Panel_OSC12, 350},
    {29, 31, C::Panel_OSC12, 420},
    {32, 32, C::Panel_OSC12, 560},
    {33, 36, C::Filter1, 35},
    {37, 43, C::Filter1, 210},
    {44, 46, C::TabSheet_OSC12_Main, 280},
    {47, 47, C::TabSheet_Reserved, 175},
    {48, 53, C::TabSheet_Filter1ADSR, 35},
    {54, 54, C::Panel_Filter1ADSR, 35},
    {55, 55, C::TabSheet_Reserved, 210},
    {56, 63, C::Panel_Filter1ADSR, 70},
    {64, 67, C::Panel_Filter1ADSR, 350},
    {68, 70, C::TabSheet_OSC12_Main, 70},
    {71, 71, C::TabSheet_OSC12_Main, 210},
    {72, 72, C::TabSheet_OSC12_Main, 35},
    {73, 73, C::TabSheet_Reserved, 245},
    {74, 79, C::TabSheet_Amp1Env, 35},
    {80, 80, C::TabSheet_Amp1Env, 245},
    {81, 81, C::TabSheet_Reserved, 280},
    {82, 83, C::TabSheet_Amp1Env, 280},
    {84, 93, C::Panel_Amp1Env, 35},
    {94, 94, C::TabSheet_Reserved, 385},
    {95, 101, C::TabSheet_AuxEnv1Blk, 35},
    {102, 102, C::TabSheet_Reserved, 315},
    {103, 104, C::TabSheet_AuxEnv1Blk, 315},
    {105, 114, C::Panel_AuxEnv1Blk, 35},
    {115, 115, C::TabSheet_Reserved, 350},
    {116, 125, C::TabSheet_AuxEnv2Blk, 35},
    {126, 135, C::Panel_AuxEnv2Blk, 35},
    {136, 141, C::TabSheet_LFO12, 35},
    {142, 142, C::Panel_Reserved, 35},
    {143, 145, C::TabSheet_LFO12, 245},
    {146, 147, C::TabSheet_LFO12, 385},
    {148, 153, C::TabSheet_LFO34, 35},
    {154, 154, C::Panel_Reserved, 70},
    {155, 157, C::TabSheet_LFO34, 245},
    {158, 159, C::TabSheet_LFO34, 385},
    {160, 161, C::Panel_General, 35},
    {162, 162, C::Panel_Reserved, 105},
    {163, 168, C::Panel_General, 105},
    {169, 169, C::TabSheet_General, 35},
    {170, 172, C::TabSheet_General, 385},
    {173, 176, C::TabSheet_General, 210},
    {177, 178, C::TabSheet_General, 70},
    {179, 181, C::TabSheet_OSC34, 0},
    {182, 182, C::Panel_Reserved, 140},
    {183, 185, C::TabSheet_OSC34, 105},
    {186, 186, C::Panel_Reserved, 175},
    {187, 189, C::TabSheet_OSC34, 210},
    {190, 190, C::TabSheet_OSC34, 350},
    {191, 193, C::TabSheet_OSC34, 420},
    {194, 195, C::TabSheet_OSC34, 560},
    {196, 198, C::Panel_OSC34, 0},
    {199, 199, C::Panel_Reserved, 210},
    {200, 202, C::Panel_OSC34, 105},
    {203, 203, C::Panel_Reserved, 245},
    {204, 206, C::Panel_OSC34, 210},
    {207, 207, C::Panel_OSC34, 350},
    {208, 210, C::Panel_OSC34, 420},
    {211, 211, C::Panel_OSC34, 560},
    {212, 214, C::TabSheet_OSC34_Main, 70},
    {215, 215, C::TabSheet_OSC34_Main, 210},
    {216, 219, C::Filter2, 35},
    {220, 222, C::Filter2, 210},
    {223, 226, C::Filter2, 315},
    {227, 229, C::TabSheet_OSC34_Main, 280},
    {230, 230, C::Panel_Reserved, 280},
    {231, 236, C::TabSheet_Filter2ADSR, 35},
    {237, 237, C::Panel_Filter2ADSR, 35},
    {238, 238, C::Panel_Reserved, 315},
    {239, 246, C::Panel_Filter2ADSR, 70},
    {247, 250, C::Panel_Filter2ADSR, 350},
    {251, 251, C::TabSheet_OSC34_Main, 35},
    {252, 252, C::Panel_Reserved, 350},
    {253, 259, C::TabSheet_Amp2Env, 35},
    {260, 260, C::Panel_Reserved, 385},
    {261, 262, C::TabSheet_Amp2Env, 280},
    {263, 272, C::Panel_Amp2Env, 35},
    {273, 273, C::TabSheet_General, 140},
}};

// Entry i places Mod Source 2 row i, in ModSource2Table order. Each top is a line left free in
// ParameterLayout: for example, 315 on TabSheet_OSC12 falls between rows 8-10 (210, 245, 280) and
// row 11 at 350.
const std::array<ModSource2Place, 14> ModSource2Layout{{
    {C::TabSheet_OSC12, 315},      // Osc1ModS2, between Osc1Mod1Sens and Osc1Mod2Sens
    {C::Panel_OSC12, 315},         // Osc2ModS2
    {C::TabSheet_OSC12, 525},      // DCA1ModS2
    {C::Panel_OSC12, 525},         // DCA2ModS2
    {C::Filter1, 175},             // Fil1ModS2
    {C::TabSheet_OSC12_Main, 175}, // Pan1ModS2
    {C::TabSheet_LFO12, 350},      // L1ModS2
    {C::TabSheet_LFO34, 350},      // L2ModS2
    {C::TabSheet_OSC34, 315},      // Osc3ModS2
    {C::Panel_OSC34, 315},         // Osc4ModS2
    {C::TabSheet_OSC34, 525},      // DCA3ModS2
    {C::Panel_OSC34, 525},         // DCA4ModS2
    {C::Filter2, 175},             // Fil2ModS2
    {C::TabSheet_OSC34_Main, 175}, // Pan2ModS2
}};

// Linear scan that returns the first run covering the row, or nullptr for a row no run covers.
const ParameterRun *RunOfRow(int row) {
    for (const ParameterRun &run : ParameterLayout)
        if (row >= run.first && row <= run.last)
            return &run;
    return nullptr;
}

int Scaled(int value, int dpi) {
    // Rounds to the nearest integer: 35 at 120 dpi is 43.75 and gives 44, and 300 at 144 dpi gives
    // 450.
    return static_cast<int>(std::lround(static_cast<double>(value) * dpi / 96.0));
}

int SliderWidth(int row, int dpi) {
    // The fractions are taken of the already scaled width with integer division, so at 96 dpi the
    // widths are 300, 100, 150, 166 and 133.
    const int full = Scaled(300, dpi);
    switch (row) {
    case 16:
    case 141:
    case 153:
    case 173:
    case 177:
    case 195: // on/off switches
        return full / 3;
    case 42:
    case 225: // filter types
        return full / 2;
    case 136:
    case 148: // LFO shapes
        return full * 5 / 9;
    case 273: // legato on recall
        return full * 4 / 9;
    default:
        return full;
    }
}

RowGeometry ParameterRowGeometry(int row, int dpi) {
    RowGeometry g{};
    const ParameterRun *run = RunOfRow(row);
    // A row with no run keeps the value-initialised geometry, whose container is the first
    // enumerator and whose rectangles are all zero.
    if (!run)
        return g;
    // Example: row 50 lies in run 48-53 at top 35, so y = 35 + 35 × 2 = 105, and at 96 dpi the
    // slider sits at (190, 118).
    const int y = run->top + RowPitch * (row - run->first);
    g.container = run->container;
    g.baseLine = y;
    // Offsets are added in design units and the sum is scaled, so each coordinate is rounded once.
    g.nameLabel = {Scaled(8, dpi), Scaled(y + 18, dpi)};
    g.valueLabel = {Scaled(240, dpi), Scaled(y, dpi)};
    g.slider = {Scaled(190, dpi), Scaled(y + 13, dpi), SliderWidth(row, dpi), SliderHeight};
    g.valueEdit = {Scaled(140, dpi), Scaled(y + 13, dpi), Scaled(43, dpi), Scaled(22, dpi)};
    return g;
}

RowGeometry ModSource2RowGeometry(int row, int dpi) {
    RowGeometry g{};
    if (row < 0 || row >= static_cast<int>(ModSource2Layout.size()))
        return g;
    const ModSource2Place &place = ModSource2Layout[static_cast<size_t>(row)];
    const int y = place.top;
    g.container = place.container;
    g.baseLine = y;
    // These rows use a label offset of 17 and a 24-high edit, where parameter rows use 18 and 22.
    // They always get the full slider width.
    g.nameLabel = {Scaled(8, dpi), Scaled(y + 17, dpi)};
    g.valueLabel = {Scaled(240, dpi), Scaled(y, dpi)};
    g.slider = {Scaled(190, dpi), Scaled(y + 13, dpi), Scaled(300, dpi), SliderHeight};
    g.valueEdit = {Scaled(140, dpi), Scaled(y + 13, dpi), Scaled(43, dpi), Scaled(24, dpi)};
    return g;
}

RowRect RowPictureGeometry(int row, int dpi) {
    // For a row with no run the slider is zeroed, so the picture lands at the scaled (15, 5).
    const RowRect slider = ParameterRowGeometry(row, dpi).slider;
    return {slider.left + slider.width + Scaled(15, dpi), slider.top + Scaled(5, dpi),
            Scaled(38, dpi), Scaled(19, dpi)};
}

std::string RowCaption(const char *name, const char *description) {
    // The limit counts characters of the description. "Osc 1 waveshape" (15) is shown, while "Osc
    // 1 Sample Start point" (24) gives way to the name "Osc1Start". strlen reads description, so
    // it must not be null.
    const char *text = std::strlen(description) < 23 ? description : name;
    return text;
}

std::string ParameterRowCaption(int row) {
    // Out-of-range rows get an empty caption rather than a table read.
    if (row < 0 || row >= ParameterCount)
        return {};
    const TParameterRec &rec = ParameterTable[static_cast<size_t>(row)];
    return RowCaption(rec.Name, rec.Description);
}

std::string ModSource2RowCaption(int row) {
    if (row < 0 || row >= ModSource2Count)
        return {};
    const TParameterRec &rec = ModSource2Table[static_cast<size_t>(row)];
    return RowCaption(rec.Name, rec.Description);
}

bool IsReservedParameterRow(int row) {
    // The name must equal "Reserved" exactly.
    return row >= 0 && row < ParameterCount &&
           std::strcmp(ParameterTable[static_cast<size_t>(row)].Name, "Reserved") == 0;
}

bool IsSliderHidden(int row) {
    // The row check comes first, so ParameterHint is only asked about rows 0-273.
    return row >= 0 && row < ParameterCount && ParameterHint(row) == "X";
}

std::string SliderHintOf(int row) {
    if (row < 0 || row >= ParameterCount)
        return {};
    const std::string &hint = ParameterHint(row);
    // An empty hint falls back to the row's description from the parameter table.
    return hint.empty() ? std::string(ParameterTable[static_cast<size_t>(row)].Description) : hint;
}

} // namespace tw
