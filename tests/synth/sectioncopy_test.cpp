/*
 * Tests CopySectionChanges, which turns one section's values into parameter changes for the paired
 * parameters of another section, and tests its caption. Values come either from a dump through
 * DumpSliderValues or from a lookup over the window's sliders. The changes are applied on their
 * New side and checked against the source, the target's limits and the parameters that must stay.
 */
#include "synth/sectioncopy.h"

#include <gtest/gtest.h>

#include <map>

#include "params/sections.h"
#include "soundfixtures.h"

namespace tw {
namespace {

// A missing section fails the test, but the negative index is still returned.
int SectionNamed(const std::string &name) {
    const int s = SectionByName(name);
    EXPECT_GE(s, 0) << "no section " << name;
    return s;
}

// Dereferences without a check, so it is only for parameters that the dump holds.
int Value(const std::vector<uint8_t> &dump, uint16_t number, int device = 0) {
    return *SliderValueInDump(dump, number, device);
}

TEST(CopySection, SetsEveryPairedParameterOfTheTargetAndNothingElse) {
    const int pair1 = SectionNamed("Oscillators 1 + 2");
    const int pair2 = SectionNamed("Oscillators 3 + 4");
    std::vector<uint8_t> patch = testing::Lowest(0);
    // Rows 0 to 32 at their maximum and 330 at 29 make the copied values stand out against the
    // lowest patch.
    for (int row = 0; row <= 32; ++row)
        SetSliderValueInDump(patch, row, ParameterTable[row].Max);
    SetSliderValueInDump(patch, 330, 29);

    const auto changes = CopySectionChanges(pair1, pair2, DumpSliderValues(patch, 0), 0);
    std::vector<uint8_t> copied = patch;
    ASSERT_TRUE(ApplyChanges(copied, changes, ChangeSide::New));
    for (const TParameterPair &p : SectionPairs(pair1, pair2)) {
        if (p.to > 330)
            continue; // Mod Source 2 of rows other than 9 has no place in a dump
        EXPECT_EQ(Value(copied, p.to), Value(patch, p.from)) << p.to;
    }
    // Every change lies in the target section and records the target's value before the copy as
    // its old value.
    for (const TParameterChange &c : changes) {
        EXPECT_EQ(SectionOfParameter(c.parameterNumber), pair2) << c.parameterNumber;
        EXPECT_EQ(c.oldValue, Value(patch, c.parameterNumber)) << c.parameterNumber;
    }
    EXPECT_EQ(Value(copied, 330), 29) << "the source's own Mod Source 2 stays";
    // Rows 8 and 187 (pitch-modulation range) run to 13 and 14: 13 is copied as it is.
    EXPECT_EQ(Value(copied, 187), 13);
    EXPECT_EQ(CopySectionCaption(pair1, pair2), "Copy Oscillators 1 + 2 to Oscillators 3 + 4");
}

TEST(CopySection, BringsValuesIntoTheTargetsLimits) {
    std::vector<uint8_t> patch = testing::Middle(1);
    // 14 is one past row 8's top of 13, so the copy of 187 into row 8 must come down to 13.
    SetSliderValueInDump(patch, 187, 14);
    SetSliderValueInDump(patch, 116, 0);
    SetSliderValueInDump(patch, 95, 127); // auxiliary envelope 2 delay runs to 99 only
    const auto osc =
        CopySectionChanges(SectionNamed("Oscillators 3 + 4"), SectionNamed("Oscillators 1 + 2"),
                           DumpSliderValues(patch, 1), 1);
    // The change to row 8 keeps its old value and brings the source's 14 down to 13.
    EXPECT_NE(std::find(osc.begin(), osc.end(), TParameterChange{8, Value(patch, 8), 13}),
              osc.end());
    const auto aux =
        CopySectionChanges(SectionNamed("Auxiliary envelope 1"),
                           SectionNamed("Auxiliary envelope 2"), DumpSliderValues(patch, 1), 1);
    // 116 moves from 0 to 99, the top of auxiliary envelope 2's delay, rather than to the source's
    // 127.
    EXPECT_NE(std::find(aux.begin(), aux.end(), TParameterChange{116, 0, 99}), aux.end());
}

TEST(CopySection, TakesTheWindowsModSource2Values) {
    // The window has a slider for every Mod Source 2 parameter, a dump only for 330.
    std::map<uint16_t, int> sliders;
    for (const TParameterPair &p :
         SectionPairs(SectionNamed("Oscillators 1 + 2"), SectionNamed("Oscillators 3 + 4"))) {
        // Sources get 20 and targets 25 from 330 up, and every other slider gets 1 on both sides,
        // so only the Mod Source 2 pairs differ.
        sliders[p.from] = p.from >= 330 ? 20 : 1;
        sliders[p.to] = p.to >= 330 ? 25 : 1;
    }
    sliders.erase(341); // one the window would not know: left out
    const SliderValues values = [&](uint16_t n) -> std::optional<int> {
        const auto it = sliders.find(n);
        return it == sliders.end() ? std::nullopt : std::optional<int>(it->second);
    };
    const auto changes = CopySectionChanges(SectionNamed("Oscillators 1 + 2"),
                                            SectionNamed("Oscillators 3 + 4"), values, 0);
    // Equal pairs give no change, and 341, missing from the lookup, gives none either; each change
    // takes a target from 25 to its source's 20.
    EXPECT_EQ(changes,
              (std::vector<TParameterChange>{{338, 25, 20}, {340, 25, 20}, {339, 25, 20}}));
    // Copying Filter 1 to LFO 2 gives no changes, and an index of -1 gives an empty caption.
    EXPECT_TRUE(
        CopySectionChanges(SectionNamed("Filter 1"), SectionNamed("LFO 2"), values, 0).empty());
    EXPECT_EQ(CopySectionCaption(-1, 2), "");
}

} // namespace
} // namespace tw
