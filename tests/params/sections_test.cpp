/*
 * Checks the parameter-section table and the lookups built on it. It verifies that the sections
 * tile the dump rows in order, and that the Mod Source 2 rows 330 to 343 belong to the section of
 * their partner row. It also checks that copy targets and row pairs link sections of the same kind
 * by row name in both directions. The last tests check that locks, the tuning-and-volume set and
 * the choice-kind query accept only real parameter numbers. SectionNamed is the shared lookup, and
 * it fails the test when a name is missing.
 */
#include "params/sections.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "params/locks.h"
#include "params/parameters.h"
#include "params/valuelabel.h"

namespace tw {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Returns the lookup's result even when it is negative, so the calling test goes on and reports
// its own mismatch as well.
int SectionNamed(const std::string &name) {
    const int s = SectionByName(name);
    EXPECT_GE(s, 0) << "no section " << name;
    return s;
}

// Each section must start one row after the previous one ends and hold at least one row. For
// example, a first section of rows 0 to 32 sets next to 33. Ending at ParameterCount proves no row
// is skipped, repeated or left out after the last section.
TEST(ParameterSections, CoverEveryRowOnceInDumpOrder) {
    int next = 0;
    for (const TParameterSection &s : ParameterSections) {
        EXPECT_EQ(s.FirstRow, next) << s.Name;
        EXPECT_GE(s.LastRow, s.FirstRow) << s.Name;
        next = s.LastRow + 1;
    }
    EXPECT_EQ(next, ParameterCount);
}

TEST(ParameterSections, ModSource2FollowsItsPartnerRow) {
    // Rows 274 to 329 and 344 and up belong to no section, so the edges -1, 274, 329 and 344 must
    // all give -1.
    EXPECT_EQ(SectionOfParameter(330), SectionNamed("Oscillators 1 + 2"));
    EXPECT_EQ(SectionOfParameter(336), SectionNamed("LFO 1"));
    EXPECT_EQ(SectionOfParameter(342), SectionNamed("Filter 2"));
    EXPECT_EQ(SectionOfParameter(273), SectionNamed("Legato"));
    for (int nothing : {-1, 274, 329, 344})
        EXPECT_EQ(SectionOfParameter(nothing), -1) << nothing;

    // The section lists its table rows 0 to 32 first, then its four Mod Source 2 rows, for 33 + 4
    // = 37 numbers.
    const std::vector<uint16_t> pair1 = SectionParameterNumbers(SectionNamed("Oscillators 1 + 2"));
    ASSERT_EQ(pair1.size(), 33u + 4u);
    EXPECT_EQ(pair1.front(), 0);
    EXPECT_EQ(pair1[32], 32);
    EXPECT_THAT(std::vector<uint16_t>(pair1.begin() + 33, pair1.end()),
                ElementsAre(330, 331, 332, 333));
    // SectionCount is one past the last valid section index, so it must give an empty list.
    EXPECT_TRUE(SectionParameterNumbers(SectionCount).empty());
}

// Each section of a kind has exactly one copy target, its partner, checked from both sides.
TEST(CopyTargets, AreTheOtherSectionOfTheSameKind) {
    const std::pair<const char *, const char *> kinds[] = {
        {"Oscillators 1 + 2", "Oscillators 3 + 4"},
        {"Filter 1", "Filter 2"},
        {"Filter 1 envelope", "Filter 2 envelope"},
        {"LFO 1", "LFO 2"},
        {"Amplitude envelope 1", "Amplitude envelope 2"},
        {"Auxiliary envelope 1", "Auxiliary envelope 2"},
    };
    for (const auto &[a, b] : kinds) {
        EXPECT_THAT(CopyTargets(SectionNamed(a)), ElementsAre(SectionNamed(b))) << a;
        EXPECT_THAT(CopyTargets(SectionNamed(b)), ElementsAre(SectionNamed(a))) << b;
    }
    // A section with no partner of its kind, or an invalid index, has no targets.
    EXPECT_TRUE(CopyTargets(SectionNamed("Pan 1 and volume 1")).empty());
    EXPECT_TRUE(CopyTargets(-1).empty());
    // Sections of different kinds have no rows to pair.
    EXPECT_TRUE(SectionPairs(SectionNamed("Filter 1"), SectionNamed("Filter 2 envelope")).empty());
}

struct PairCase {
    const char *from;
    const char *to;
    std::size_t pairs; // rows without reserved ones and unmatched places, then Mod Source 2
};

class SectionPairsTest : public ::testing::TestWithParam<PairCase> {};

// Pairs found from one section to the other must equal the pairs found the other way with their
// ends swapped.
TEST_P(SectionPairsTest, PairRowsOfTheSameNameAndGoBothWays) {
    const int from = SectionNamed(GetParam().from);
    const int to = SectionNamed(GetParam().to);
    const std::vector<TParameterPair> there = SectionPairs(from, to);
    EXPECT_EQ(there.size(), GetParam().pairs);
    std::vector<TParameterPair> back;
    for (const TParameterPair &p : SectionPairs(to, from))
        back.push_back({p.to, p.from});
    EXPECT_EQ(back, there);
    for (const TParameterPair &p : there) {
        EXPECT_EQ(SectionOfParameter(p.from), from);
        EXPECT_EQ(SectionOfParameter(p.to), to);
        // Only numbers below ParameterCount are table rows, so the Mod Source 2 numbers skip the
        // reserved-row check.
        EXPECT_FALSE(p.from < ParameterCount && IsReservedRow(p.from)) << p.from;
        EXPECT_FALSE(p.to < ParameterCount && IsReservedRow(p.to)) << p.to;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SectionPairsTest,
    ::testing::Values(PairCase{"Oscillators 1 + 2", "Oscillators 3 + 4", 29 + 4},
                      PairCase{"Filter 1", "Filter 2", 14 + 1},
                      PairCase{"Filter 1 envelope", "Filter 2 envelope", 19},
                      PairCase{"Amplitude envelope 1", "Amplitude envelope 2", 19},
                      PairCase{"Auxiliary envelope 1", "Auxiliary envelope 2", 19},
                      PairCase{"LFO 1", "LFO 2", 11 + 1}));

TEST(SectionPairs, FollowTheNamesWhereTheSectionsDiffer) {
    const auto osc =
        SectionPairs(SectionNamed("Oscillators 1 + 2"), SectionNamed("Oscillators 3 + 4"));
    // Table rows pair at an offset of 179 (0 to 179, 32 to 211), while Mod Source 2 rows pair at
    // an offset of 8 (330 to 338).
    for (const TParameterPair p : {TParameterPair{0, 179},
                                   {8, 187},
                                   {16, 195},
                                   {17, 196},
                                   {32, 211},
                                   {330, 338},
                                   {331, 339},
                                   {332, 340},
                                   {333, 341}})
        EXPECT_THAT(osc, Contains(p)) << p.from;
    // Rows 3 and 182 are reserved rows, and reserved rows are never paired.
    EXPECT_THAT(osc, Not(Contains(TParameterPair{3, 182})));

    // Auxiliary envelope 2 has a keyboard level where envelope 1 has a reserved row, and an
    // attack mod source named "ADSRAttMod_".
    const auto aux =
        SectionPairs(SectionNamed("Auxiliary envelope 1"), SectionNamed("Auxiliary envelope 2"));
    EXPECT_THAT(aux, Contains(TParameterPair{95, 116}));
    EXPECT_THAT(aux, Contains(TParameterPair{107, 128}));
    for (const TParameterPair &p : aux)
        EXPECT_NE(p.to, 123);
}

// Numbers outside the table and the Mod Source 2 range, such as -1, 274, 329, 344 and 1000, are
// ignored, so the set stays empty.
TEST(ParameterLocks, HoldParameterNumbersOnly) {
    TParameterLocks locks;
    EXPECT_TRUE(locks.Empty());
    for (int n : {-1, 274, 329, 344, 1000})
        locks.SetLocked(n, true);
    EXPECT_TRUE(locks.Empty());
    // The list form takes numbers in any order, and Numbers returns them sorted.
    locks.SetLocked({343, 5, 330, 0, 273}, true);
    EXPECT_THAT(locks.Numbers(), ElementsAre(0, 5, 273, 330, 343));
    EXPECT_TRUE(locks.IsLocked(330));
    EXPECT_FALSE(locks.IsLocked(331));
    locks.SetLocked(5, false);
    // Unlocking the whole section's list frees 0 and 330 but leaves rows of other sections locked.
    locks.SetLocked(SectionParameterNumbers(SectionNamed("Oscillators 1 + 2")), false);
    EXPECT_THAT(locks.Numbers(), ElementsAre(273, 343));
}

// Each row of the second oscillator pair is its first-pair row plus 179: 1 to 180, 12 to 191, 72
// to 251.
TEST(ParameterLocks, KeepTuningAndVolumeHoldsThePitchAndLevelRows) {
    EXPECT_THAT(TuningAndVolumeNumbers(),
                ElementsAre(1, 2, 12, 18, 19, 29, 72, 180, 181, 191, 197, 198, 208, 251));
}

TEST(ChoiceParameters, AreTheNamedValuesThatAreNoAmounts) {
    for (int choice :
         {0, 17, 179, 196, 5, 9, 13, 38, 271, 42, 225, 136, 148, 169, 16, 195, 273, 330, 343})
        EXPECT_TRUE(IsChoiceParameter(choice)) << choice;
    // Numbers, the pitch-modulation ranges (row 8's names are semitones), reserved rows and
    // numbers that name nothing.
    for (int amount : {1, 2, 8, 25, 187, 12, 33, 3, 272, 274, -1})
        EXPECT_FALSE(IsChoiceParameter(amount)) << amount;
    // Row 8 has named values but counts as an amount. Rows 9 and 13 differ in whether the source
    // is read from the low nibble or from the whole value.
    EXPECT_EQ(ValueKindOf(8), ValueKind::PitchModRange);
    EXPECT_EQ(ValueKindOf(9), ValueKind::ModSourceLowNibble);
    EXPECT_EQ(ValueKindOf(13), ValueKind::ModSource);
}

} // namespace
} // namespace tw
