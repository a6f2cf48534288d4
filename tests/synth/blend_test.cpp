/*
 * Tests how patch dumps are blended: BlendTwo mixes two sounds by an amount, and BlendSounds mixes
 * weighted corners over a base dump, with PadWeights turning a pad position into four corner
 * weights. Number values come out as the weighted mean rounded half away from nought, and choices
 * come from the heavier sound. The header, name, bytes past the parameters, reserved rows and
 * locked parameters keep the base's. The dumps come from the testing fixtures Lowest, Highest and
 * Middle.
 */
#include "synth/blend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "soundfixtures.h"
#include "synth/patchname.h"

namespace tw {
namespace {

// The slider value the window shows for a parameter; it is dereferenced unchecked, so the number
// must be one the dump holds on that device.
int Value(const std::vector<uint8_t> &dump, uint16_t number, int device = 0) {
    return *SliderValueInDump(dump, number, device);
}

// Whether two patches sound the same: every slider value alike but those of the reserved
// rows, which stay the base's in a blend.
bool SameSound(const std::vector<uint8_t> &x, const std::vector<uint8_t> &y) {
    // A difference at a number at or past ParameterCount, such as the Mod Source 2 row, always
    // counts; among table rows only reserved ones are passed over.
    for (const TParameterChange &c : CompareSounds(x, y, 0))
        if (c.parameterNumber >= ParameterCount || !IsReservedRow(c.parameterNumber))
            return false;
    return true;
}

// Two sounds with everything different: a's header, name and channel are its own.
struct TwoSounds {
    std::vector<uint8_t> a = testing::Lowest(0);
    std::vector<uint8_t> b = testing::Highest(0);
    TwoSounds() {
        // Channel, patch number and name differ between the two, so a header byte taken from the
        // wrong sound shows.
        a[ChannelOffset] = 3;
        a[PatchNumberOffset] = 7;
        EncodePatchName(a, "Corner A");
        b[ChannelOffset] = 9;
        b[PatchNumberOffset] = 40;
        EncodePatchName(b, "Corner B");
        // b's reserved row differs from a's, so a blend that let it through would fail the check
        // against a.
        SetParameterValue(b, 3, 11); // a reserved row
    }
};

// A blend must keep a's bytes before the first parameter, a's bytes from the end of the parameters
// to the end of the dump (the name and end byte among them), and a's reserved rows.
void ExpectBytesOutsideTheSoundOf(const std::vector<uint8_t> &blend,
                                  const std::vector<uint8_t> &a) {
    for (std::size_t i = 0; i < FirstParameterOffset; ++i)
        EXPECT_EQ(blend[i], a[i]) << "header byte " << i;
    for (std::size_t i = DumpOffset(ParameterCount); i < a.size(); ++i)
        ASSERT_EQ(blend[i], a[i]) << "byte " << i;
    for (int row = 0; row < ParameterCount; ++row) {
        if (IsReservedRow(row)) {
            EXPECT_EQ(ParameterValue(blend, row), ParameterValue(a, row)) << row;
        }
    }
}

// An amount of 0 gives a's sound and 1 gives b's, both under a's header and name; -3 acts as 0, 7
// as 1, and NaN as 0.
TEST(BlendTwo, NoughtIsTheFirstSoundAndOneTheSecondWithTheFirstsHeaderAndName) {
    const TwoSounds s;
    const std::vector<uint8_t> atA = BlendTwo(s.a, s.b, 0, 0);
    const std::vector<uint8_t> atB = BlendTwo(s.a, s.b, 1, 0);
    EXPECT_TRUE(SameSound(atA, s.a));
    EXPECT_TRUE(SameSound(atB, s.b));
    ExpectBytesOutsideTheSoundOf(atA, s.a);
    ExpectBytesOutsideTheSoundOf(atB, s.a);
    EXPECT_EQ(BlendTwo(s.a, s.b, -3, 0), atA);
    EXPECT_EQ(BlendTwo(s.a, s.b, 7, 0), atB);
    EXPECT_EQ(BlendTwo(s.a, s.b, std::nan(""), 0), atA);
}

// One case: a parameter number, its slider value in each sound, the amount toward b, and the
// expected blended value.
struct MeanCase {
    uint16_t number;
    int a;
    int b;
    double amount;
    int blended;
};

class WeightedMeanTest : public ::testing::TestWithParam<MeanCase> {};

TEST_P(WeightedMeanTest, IsRoundedHalfAwayFromNought) {
    const MeanCase &c = GetParam();
    std::vector<uint8_t> a = testing::Middle(0);
    std::vector<uint8_t> b = a;
    ASSERT_TRUE(SetSliderValueInDump(a, c.number, c.a));
    ASSERT_TRUE(SetSliderValueInDump(b, c.number, c.b));
    // The blend lands at a + amount × (b − a), rounded half away from nought.
    EXPECT_EQ(Value(BlendTwo(a, b, c.amount, 0), c.number), c.blended);
}

// 0 + 0.3 × 99 = 29.7 → 30; 0.5 → 1 and −0.5 → −1 round away from nought; −24 + 0.75 × 48 = 12; 13
// × 0.5 = 6.5 → 7; 99 − 0.1 × 99 = 89.1 → 89.
INSTANTIATE_TEST_SUITE_P(Numbers, WeightedMeanTest,
                         ::testing::Values(MeanCase{33, 0, 99, 0.3, 30},   // 29.7
                                           MeanCase{33, 0, 99, 0.25, 25},  // 24.75
                                           MeanCase{33, 0, 1, 0.5, 1},     // 0.5
                                           MeanCase{2, -99, 98, 0.5, -1},  // -0.5
                                           MeanCase{1, -24, 24, 0.75, 12}, // coarse tuning
                                           MeanCase{8, 0, 13, 0.5,
                                                    7}, // the pitch-mod range is an amount
                                           MeanCase{116, 99, 0, 0.1, 89}));

// At 0.49 and at 0.5 every choice is a's, and at 0.51 it is b's, so equal weights favour the first
// sound.
TEST(BlendTwo, ChoicesComeFromTheHeavierSoundTheFirstOfEqualOnes) {
    std::vector<uint8_t> a = testing::Middle(0);
    std::vector<uint8_t> b = a;
    const std::pair<uint16_t, std::pair<int, int>> choices[] = {
        {0, {5, 100}}, {42, {0, 3}}, {169, {1, 4}}, {16, {0, 1}}, {9, {2, 14}}, {330, {16, 30}}};
    for (const auto &[number, values] : choices) {
        ASSERT_TRUE(SetSliderValueInDump(a, number, values.first));
        ASSERT_TRUE(SetSliderValueInDump(b, number, values.second));
    }
    for (const auto &[number, values] : choices) {
        EXPECT_EQ(Value(BlendTwo(a, b, 0.49, 0), number), values.first) << number;
        EXPECT_EQ(Value(BlendTwo(a, b, 0.5, 0), number), values.first) << number;
        EXPECT_EQ(Value(BlendTwo(a, b, 0.51, 0), number), values.second) << number;
    }
}

TEST(BlendSounds, FourCornersOfThePad) {
    std::vector<std::vector<uint8_t>> corners(4, testing::Middle(1));
    const int filter[] = {0, 40, 60, 99};
    const int wave[] = {3, 70, 20, 50};
    for (int c = 0; c < 4; ++c) {
        SetSliderValueInDump(corners[c], 33, filter[c]);
        SetSliderValueInDump(corners[c], 17, wave[c]);
    }
    // The raw value 120 lies past the Bass II's last wave, so device 1 reads corner 4's wave as
    // 77.
    SetParameterValue(corners[3], 17, 120); // above the Bass II's last wave: read as 77
    // The weights are bilinear over the pad: corner 1 top left, 2 top right, 3 bottom left, 4
    // bottom right, with corners[0] as the base.
    auto at = [&](double x, double y) {
        const auto w = PadWeights(x, y);
        return BlendSounds(
            corners[0],
            {{&corners[0], w[0]}, {&corners[1], w[1]}, {&corners[2], w[2]}, {&corners[3], w[3]}},
            1);
    };
    EXPECT_EQ(Value(at(0.5, 0.5), 33, 1), 50);      // 199 / 4 = 49.75
    EXPECT_EQ(Value(at(0.5, 0.5), 17, 1), wave[0]); // all alike: the first
    // At (1, 0) corner 2 has all the weight; at (0.5, 1) corners 3 and 4 share it, (60 + 99) / 2 =
    // 79.5 → 80; at (0.9, 0.9) corner 4 weighs most; (9, 9) clamps to corner 4.
    EXPECT_EQ(Value(at(1, 0), 33, 1), 40);
    EXPECT_EQ(Value(at(0.5, 1), 33, 1), 80); // the bottom edge: corners 3 and 4 alone
    EXPECT_EQ(Value(at(0.9, 0.9), 17, 1), 77);
    EXPECT_EQ(Value(at(9, 9), 17, 1), 77);

    EXPECT_EQ(PadWeights(0, 0), (std::array<double, 4>{1, 0, 0, 0}));
    EXPECT_EQ(PadWeights(1, 1), (std::array<double, 4>{0, 0, 0, 1}));
    // y = −2 is clamped to 0, so the weight is split between the two top corners.
    EXPECT_EQ(PadWeights(0.5, -2), (std::array<double, 4>{0.5, 0.5, 0, 0}));
    const auto w = PadWeights(0.3, 0.8);
    EXPECT_DOUBLE_EQ(w[0] + w[1] + w[2] + w[3], 1.0);
}

TEST(BlendSounds, LocksAndReservedRowsKeepTheBase) {
    const TwoSounds s;
    TParameterLocks locks;
    locks.SetLocked(TuningAndVolumeNumbers(), true);
    locks.SetLocked({0, 330}, true);
    const std::vector<uint8_t> blend = BlendTwo(s.a, s.b, 1, 0, locks);
    // The numbers of the dump include those past the table, such as 330, so locks on them are
    // checked as well.
    for (uint16_t number : DumpParameterNumbers()) {
        const bool base =
            locks.IsLocked(number) || (number < ParameterCount && IsReservedRow(number));
        EXPECT_EQ(Value(blend, number), Value(base ? s.a : s.b, number)) << number;
    }
    ExpectBytesOutsideTheSoundOf(blend, s.a);
}

TEST(BlendSounds, CornersWithoutWeightOrSoundAreLeftOut) {
    const TwoSounds s;
    const std::vector<uint8_t> base = testing::Middle(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(BlendSounds(base, {}, 0), base);
    // Weights of 0, below 0, NaN or infinity drop their corners, and with none left the base comes
    // back unchanged.
    EXPECT_EQ(BlendSounds(base, {{&s.a, 0}, {&s.b, -1}, {&s.b, nan}, {&s.b, inf}}, 0), base);
    // A null sound is dropped even at weight 5, and a is dropped at −4, so only b is left.
    const std::vector<uint8_t> onlyB = BlendSounds(base, {{nullptr, 5}, {&s.b, 2}, {&s.a, -4}}, 0);
    EXPECT_TRUE(SameSound(onlyB, s.b));
    // A fifth corner is past the pad's four.
    const std::vector<uint8_t> five =
        BlendSounds(base, {{&s.a, 1}, {&s.a, 1}, {&s.a, 1}, {&s.a, 1}, {&s.b, 100}}, 0);
    EXPECT_TRUE(SameSound(five, s.a));
}

} // namespace
} // namespace tw
