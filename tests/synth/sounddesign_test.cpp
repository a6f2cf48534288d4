#include "synth/sounddesign.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "params/parameters.h"
#include "soundfixtures.h"

namespace tw {
namespace {

using testing::Highest;
using testing::LimitsOf;
using testing::Lowest;
using testing::Middle;

TEST(CompareSounds, NoDifferenceGivesNoChange) {
    const std::vector<uint8_t> patch = Middle(0);
    EXPECT_TRUE(CompareSounds(patch, patch, 0).empty());
    // A stray high nibble in a low-nibble row is no slider value: still no difference.
    std::vector<uint8_t> other = patch;
    other[DumpOffset(13)] = 0x07;
    EXPECT_TRUE(CompareSounds(patch, other, 0).empty());
}

TEST(CompareSounds, TheRowsHoldEditsWhereASliderLeftThePatchShown) {
    const std::vector<uint8_t> shown = Middle(0);
    std::vector<uint8_t> rows = shown;
    EXPECT_FALSE(RowsHoldEdits(shown, rows, 0));
    rows[DumpOffset(13)] = 0x07; // no slider value: still as shown
    EXPECT_FALSE(RowsHoldEdits(shown, rows, 0));
    ASSERT_TRUE(SetSliderValueInDump(rows, 330, 31));
    EXPECT_TRUE(RowsHoldEdits(shown, rows, 0));
    EXPECT_FALSE(RowsHoldEdits({}, rows, 0)) << "no patch shown";
}

TEST(OscillatorPages, FollowTheProgramType) {
    EXPECT_EQ(OscillatorPagesFor(0), (TOscillatorPages{true, false}));
    EXPECT_EQ(OscillatorPagesFor(1), (TOscillatorPages{false, true}));
    for (int type : {2, 3, 4, -1, 7})
        EXPECT_EQ(OscillatorPagesFor(type), (TOscillatorPages{true, true})) << type;
}

TEST(CompareSounds, EveryDifferingSliderGoesThereAndBack) {
    const std::vector<uint8_t> stored = Middle(0);
    std::vector<uint8_t> edited = stored;
    ASSERT_TRUE(SetSliderValueInDump(edited, 1, -24));
    ASSERT_TRUE(SetSliderValueInDump(edited, 330, 31)); // row 9's high nibble alone
    ASSERT_TRUE(SetSliderValueInDump(edited, 0, 100));  // above the Bass II's last wave

    const int stored1 = *SliderValueInDump(stored, 1, 0);
    const int stored330 = *SliderValueInDump(stored, 330, 0);
    const int stored0 = *SliderValueInDump(stored, 0, 0);
    const std::vector<TParameterChange> changes = CompareSounds(edited, stored, 0);
    EXPECT_EQ(changes, (std::vector<TParameterChange>{
                           {0, 100, stored0}, {1, -24, stored1}, {330, 31, stored330}}));

    const std::vector<std::string> toStored =
        ParameterChangeTexts(changes, ChangeSide::New, "0209", 3);
    const std::vector<std::string> back = ParameterChangeTexts(changes, ChangeSide::Old, "0209", 3);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1], "F000001B02090308"
                       "0001"
                       "0E08"
                       "F7");
    EXPECT_EQ(back[2], "F000001B02090308"
                       "024A"
                       "010F"
                       "F7");
    EXPECT_EQ(toStored[1], SYSEXstr_ParameterChange("0209", 3, 1, static_cast<int8_t>(stored1)));

    std::vector<uint8_t> heard = edited;
    EXPECT_TRUE(ApplyChanges(heard, changes, ChangeSide::New));
    EXPECT_TRUE(CompareSounds(heard, stored, 0).empty());
    EXPECT_TRUE(ApplyChanges(heard, changes, ChangeSide::Old));
    EXPECT_EQ(heard, edited);

    // On the Bass II the waveshape shows 77 either way, so it does not differ.
    const std::vector<TParameterChange> bass = CompareSounds(edited, stored, 1);
    EXPECT_EQ(bass.size(), stored0 >= 77 ? 2u : 3u);
}

// Every slider of `mutated` within its limits, and within `step percent` of its value in
// `original`; reserved rows unmoved. Returns how many moved.
int CheckMutation(const std::vector<uint8_t> &original, const TMutation &m, int percent,
                  int device) {
    int moved = 0;
    for (uint16_t number : DumpParameterNumbers()) {
        const auto [low, high] = LimitsOf(number, device);
        const int before = *SliderValueInDump(original, number, 0);
        const int after = *SliderValueInDump(m.dump, number, 0); // unclamped by the device
        EXPECT_GE(after, low) << "parameter " << number;
        EXPECT_LE(after, high) << "parameter " << number;
        EXPECT_LE(std::abs(after - before), percent * (high - low) / 100) << "parameter " << number;
        if (number < ParameterCount && IsReservedRow(number)) {
            EXPECT_EQ(after, before) << "reserved row " << number;
        }
        moved += after != before;
    }
    // The changes are exactly what moved in the dump: one undo step, sent as it stands.
    std::vector<uint8_t> replayed = original;
    EXPECT_TRUE(ApplyChanges(replayed, m.changes, ChangeSide::New));
    EXPECT_EQ(replayed, m.dump);
    EXPECT_EQ(static_cast<int>(m.changes.size()), moved);
    return moved;
}

TEST(MutateSound, StaysInsideEveryLimitOfBothDevices) {
    for (int device : {0, 1}) {
        for (const auto &original : {Lowest(device), Highest(device), Middle(device)}) {
            int movedAtOne = 0;
            for (uint32_t seed = 1; seed <= 20; ++seed) {
                SCOPED_TRACE("device " + std::to_string(device) + " seed " + std::to_string(seed));
                movedAtOne +=
                    CheckMutation(original, MutateSound(original, 1, seed, device), 1, device);
                const TMutation full = MutateSound(original, 100, seed, device);
                EXPECT_GT(CheckMutation(original, full, 100, device), 200);
            }
            // At 1 % only the rows with a range of 100 or more move, by one.
            EXPECT_GT(movedAtOne, 0);
        }
    }
}

// The Bass II's limit of 77 holds above; the Synth's waveshapes go past it.
TEST(MutateSound, TheSynthWaveshapesGoPastTheBassLimit) {
    bool above = false;
    for (uint32_t seed = 1; seed <= 20 && !above; ++seed)
        above = ParameterValue(MutateSound(Middle(0), 100, seed, 0).dump, 0) > 77;
    EXPECT_TRUE(above);
}

TEST(MutateSound, TheSameSeedRepeatsTheMutation) {
    const std::vector<uint8_t> original = Middle(0);
    const TMutation a = MutateSound(original, 30, 12345, 0);
    const TMutation b = MutateSound(original, 30, 12345, 0);
    EXPECT_EQ(a.seed, 12345u);
    EXPECT_EQ(a.dump, b.dump);
    EXPECT_EQ(a.changes, b.changes);
    EXPECT_NE(MutateSound(original, 30, 12346, 0).dump, a.dump);
}

TEST(MutateSound, AStoredValueOutsideTheLimitsComesInside) {
    // 110 on a Bass II waveshape shows as 77; at 1 % its range of 77 allows no step.
    std::vector<uint8_t> original = Middle(1);
    ASSERT_TRUE(SetParameterValue(original, 179, 110));
    const TMutation m = MutateSound(original, 1, 3, 1);
    EXPECT_EQ(ParameterValue(m.dump, 179), 77);
    for (const TParameterChange &c : m.changes)
        EXPECT_NE(c.parameterNumber, 179);
}

TEST(MutateSound, LockedParametersStayAndTheOthersMoveAsWithoutTheLocks) {
    // A locked Bass II waveshape stored above the device's last wave keeps its bytes too.
    std::vector<uint8_t> original = Middle(1);
    ASSERT_TRUE(SetParameterValue(original, 179, 110));
    TParameterLocks locks;
    locks.SetLocked(TuningAndVolumeNumbers(), true);
    locks.SetLocked({9, 179, 330}, true);

    const TMutation locked = MutateSound(original, 100, 9, 1, locks);
    const TMutation free = MutateSound(original, 100, 9, 1);
    for (uint16_t number : DumpParameterNumbers()) {
        if (locks.IsLocked(number)) {
            EXPECT_EQ(SliderValueInDump(locked.dump, number, 1),
                      SliderValueInDump(original, number, 1))
                << number;
        } else {
            EXPECT_EQ(SliderValueInDump(locked.dump, number, 1),
                      SliderValueInDump(free.dump, number, 1))
                << number;
        }
    }
    EXPECT_EQ(ParameterValue(locked.dump, 9), ParameterValue(original, 9));
    EXPECT_EQ(ParameterValue(locked.dump, 179), 110);
    for (const TParameterChange &c : locked.changes)
        EXPECT_FALSE(locks.IsLocked(c.parameterNumber)) << c.parameterNumber;
    EXPECT_GT(locked.changes.size(), 200u);
}

TEST(MutateSound, AmountIsBroughtIntoOneToAHundred) {
    const std::vector<uint8_t> original = Middle(1);
    EXPECT_EQ(MutateSound(original, 0, 7, 1).dump, MutateSound(original, 1, 7, 1).dump);
    EXPECT_EQ(MutateSound(original, 500, 7, 1).dump, MutateSound(original, 100, 7, 1).dump);
}

} // namespace
} // namespace tw
