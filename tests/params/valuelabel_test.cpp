#include "params/valuelabel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

namespace tw {
namespace {

constexpr int kSynth = 0;
constexpr int kBass2 = 1;
constexpr int kNoDevice = -1;

struct LabelCase {
    int parameter;
    int value;
    int device;
    const char *text;
};

void PrintTo(const LabelCase &c, std::ostream *os) {
    *os << "parameter " << c.parameter << " value " << c.value << " device " << c.device;
}

class ValueLabelTextTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ValueLabelTextTest, ShowsTheNameOrNumberOfTheRow) {
    const LabelCase &c = GetParam();
    EXPECT_EQ(ValueLabelText(c.parameter, c.value, c.device), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    RowKinds, ValueLabelTextTest,
    ::testing::Values(
        // Oscillators 1 and 2 follow the device.
        LabelCase{0, 5, kSynth, "Saw"}, LabelCase{0, 5, kBass2, "PICKBS"},
        LabelCase{17, 123, kSynth, "Zap"}, LabelCase{17, 77, kBass2, "PBass2"},
        LabelCase{17, 77, kSynth, "Gravel1"}, LabelCase{0, 5, kNoDevice, "5"},
        // Oscillators 3 and 4 take the Synth list on either device.
        LabelCase{179, 5, kBass2, "Saw"}, LabelCase{196, 77, kBass2, "Gravel1"},
        LabelCase{196, 123, kSynth, "Zap"}, LabelCase{179, 0, kNoDevice, "Sine"},
        // Pitch-modulation range: row 8 only; the other oscillators' ranges are numbers.
        LabelCase{8, 12, kSynth, "1 octave"}, LabelCase{8, 0, kBass2, "Off"},
        LabelCase{25, 12, kSynth, "12"}, LabelCase{187, 14, kSynth, "14"},
        // Modulation sources read from the low nibble.
        LabelCase{9, 0x5C, kSynth, "Random"}, LabelCase{35, 0x25, kSynth, "Mod Wheel"},
        LabelCase{5, 14, kBass2, "MIDI Breath Controller (#2)"},
        LabelCase{40, -1, kSynth, "MIDI Expression Controller (#11)"},
        // Modulation sources from the whole value.
        LabelCase{13, 15, kSynth, "MIDI Expression Controller (#11)"},
        LabelCase{271, 1, kBass2, "Velocity"}, LabelCase{164, 0, kSynth, "Off"},
        // Mod Source 2 rows name source value - 16.
        LabelCase{330, 16, kSynth, "Off"}, LabelCase{334, 21, kSynth, "Mod Wheel"},
        LabelCase{343, 31, kBass2, "MIDI Expression Controller (#11)"},
        // Filter types, LFO shapes, program types.
        LabelCase{42, 1, kSynth, "Low Pass 4 pole"}, LabelCase{225, 3, kBass2, "High Pass"},
        LabelCase{136, 4, kSynth, "Random"}, LabelCase{148, 0, kSynth, "Triangle"},
        LabelCase{169, 2, kSynth, "Oscillator pair 1 & 2 layered"},
        LabelCase{169, 4, kBass2, "Oscillator pair 1 & 2 crossfade"},
        // On/off switches: any value but 0 is on.
        LabelCase{16, 0, kSynth, "Off"}, LabelCase{16, 1, kSynth, "On"},
        LabelCase{141, 7, kSynth, "On"}, LabelCase{195, -1, kBass2, "On"},
        LabelCase{177, 0, kBass2, "Off"},
        // Legato on recall.
        LabelCase{273, 0, kSynth, "FrontPanel / MIDI"},
        LabelCase{273, 1, kSynth, "Force Legato Off"}, LabelCase{273, 2, kBass2, "Force Legato On"},
        // Plain numbers, negative ones with their sign; reserved rows too.
        LabelCase{1, -24, kSynth, "-24"}, LabelCase{2, 99, kSynth, "99"},
        LabelCase{3, 7, kSynth, "7"}, LabelCase{272, -99, kBass2, "-99"}));

// Values that no slider can reach but a damaged dump or a typed number can: the label shows
// the number instead of a name from past the end of a list.
INSTANTIATE_TEST_SUITE_P(
    ValuesOutsideTheNames, ValueLabelTextTest,
    ::testing::Values(LabelCase{0, 78, kBass2, "78"}, LabelCase{0, 124, kSynth, "124"},
                      LabelCase{179, -1, kSynth, "-1"}, LabelCase{8, 14, kSynth, "14"},
                      LabelCase{13, 16, kSynth, "16"}, LabelCase{56, -3, kSynth, "-3"},
                      LabelCase{42, 4, kSynth, "4"}, LabelCase{136, 5, kSynth, "5"},
                      LabelCase{169, -1, kSynth, "-1"}, LabelCase{273, 3, kSynth, "3"},
                      LabelCase{274, 5, kSynth, "5"}, LabelCase{329, 1, kSynth, "1"},
                      LabelCase{344, 17, kSynth, "17"}, LabelCase{-1, 2, kSynth, "2"}));

TEST(UpdatedValueLabelText, LegatoOutsideItsNamesKeepsTheLabel) {
    EXPECT_EQ(UpdatedValueLabelText(273, 3, kSynth), std::nullopt);
    EXPECT_EQ(UpdatedValueLabelText(273, -1, kBass2), std::nullopt);
    EXPECT_EQ(UpdatedValueLabelText(273, 2, kSynth), "Force Legato On");
    EXPECT_EQ(UpdatedValueLabelText(272, 3, kSynth), "3");
}

// Every modulation-source row of the parameter table, and no other, names the sources.
TEST(ValueLabelText, ModulationSourceNamesShowOnExactlyTheModSourceRows) {
    std::set<int> rows;
    for (int row = 0; row <= 273; ++row)
        if (ValueLabelText(row, 1, kSynth) == "Velocity")
            rows.insert(row);
    EXPECT_THAT(rows, ::testing::ElementsAre(
                          5, 9, 13, 22, 26, 30, 35, 38, 40, 56, 58, 60, 62, 64, 66, 69, 82, 84, 86,
                          88, 90, 92, 103, 105, 107, 109, 111, 113, 124, 126, 128, 130, 132, 134,
                          145, 157, 164, 167, 171, 175, 184, 188, 192, 201, 205, 209, 213, 218, 221,
                          223, 239, 241, 243, 245, 247, 249, 261, 263, 265, 267, 269, 271));
}

} // namespace
} // namespace tw
