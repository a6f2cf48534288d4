/*
 * Tests that breeding makes candidate patches within the rules, and that the hill climb keeps a
 * history of generations. The fixture patches come from testing::Patch, which picks each
 * parameter's value from its limits, so the current patch and the picks lie far apart.
 * BreedGeneration takes the current dump, up to three picks best first, and a TBreeding of amount,
 * seed, device, locks and count. The tests check how many candidates come back, their kinds and
 * parents, the limits and locks they keep, and that the same seed gives the same result.
 * THillClimb breeds its first generation on construction. NextGeneration, Back and Retry then move
 * through the history, and every generation is bred from the same current patch.
 */
#include "synth/breeding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

#include "params/valuelabel.h"
#include "soundfixtures.h"
#include "synth/patchname.h"

namespace tw {
namespace {

using testing::LimitsOf;

// Reads the value a slider shows for the parameter on the given device; the result is dereferenced
// without a check.
int Value(const std::vector<uint8_t> &dump, uint16_t number, int device) {
    return *SliderValueInDump(dump, number, device);
}

// The patch in the editor: its own header bytes, channel, name and reserved bytes, so that a
// candidate taking any of them from elsewhere shows; Bass II waveshape 179 stored above 77.
std::vector<uint8_t> Current(int device) {
    // Each parameter sits a third of the way up its range: limits 0..99 give 0 + 99 / 3 = 33.
    std::vector<uint8_t> dump =
        testing::Patch(device, [](int low, int high) { return low + (high - low) / 3; });
    // The picks come from testing::Patch with none of these settings, so a header byte, name or
    // reserved row copied from a pick differs from the current patch.
    dump[ChannelOffset] = 5;
    dump[PatchNumberOffset] = 12;
    EncodePatchName(dump, "Editor");
    SetParameterValue(dump, 3, 9); // a reserved row
    // 110 is above the Bass II waveshape maximum of 77, so on device 1 this stored value lies
    // outside the device's range.
    SetParameterValue(dump, 179, 110);
    return dump;
}

// Two picks far apart, so that crossings and moves beyond have room and reach the limits.
std::vector<uint8_t> NearTop(int device) {
    // For limits 0..99, NearTop gives 99 - 19 = 80 and NearBottom gives 0 + 19 = 19.
    return testing::Patch(device, [](int low, int high) { return high - (high - low) / 5; });
}
std::vector<uint8_t> NearBottom(int device) {
    return testing::Patch(device, [](int low, int high) { return low + (high - low) / 5; });
}

// Locks the tuning and volume group and parameter 330, so that CheckCandidate's locked branch runs
// for these numbers.
TParameterLocks TuningLocks() {
    TParameterLocks locks;
    locks.SetLocked(TuningAndVolumeNumbers(), true);
    locks.SetLocked(330, true);
    return locks;
}

// Every candidate within the limits on the device; reserved rows, locked parameters and the
// bytes outside the parameters as the current patch has them.
void CheckCandidate(const TCandidate &c, const std::vector<uint8_t> &current, const TBreeding &b) {
    ASSERT_EQ(c.dump.size(), current.size());
    for (std::size_t i = 0; i < FirstParameterOffset; ++i)
        EXPECT_EQ(c.dump[i], current[i]) << "header byte " << i;
    // ASSERT stops at the first differing byte of the tail, so one fault does not print hundreds
    // of lines.
    for (std::size_t i = DumpOffset(ParameterCount); i < current.size(); ++i)
        ASSERT_EQ(c.dump[i], current[i]) << "byte " << i << " after the parameters";
    // There are three cases, taken in order. Reserved rows are compared as raw stored values,
    // locked parameters as slider values on the breeding's device, and every other parameter is
    // checked against its limits.
    for (uint16_t number : DumpParameterNumbers()) {
        if (number < ParameterCount && IsReservedRow(number)) {
            EXPECT_EQ(ParameterValue(c.dump, number), ParameterValue(current, number)) << number;
        } else if (b.locks.IsLocked(number)) {
            EXPECT_EQ(Value(c.dump, number, b.deviceIndex), Value(current, number, b.deviceIndex))
                << "locked " << number;
        } else {
            const auto [low, high] = LimitsOf(number, b.deviceIndex);
            // If the read brought the value into the device's range, a stored byte above the
            // limit, like 179 on Bass II, would pass.
            const int v = Value(c.dump, number, 99); // as stored, not brought into the device's
            EXPECT_GE(v, low) << number;
            EXPECT_LE(v, high) << number;
        }
    }
}

struct Kinds {
    int mutations = 0, crossings = 0, beyond = 0;
};
// Each comparison adds 1 when it is true and 0 when it is false, so every candidate counts once
// under its kind.
Kinds Count(const std::vector<TCandidate> &candidates) {
    Kinds k;
    for (const TCandidate &c : candidates) {
        k.mutations += c.kind == BreedKind::Mutation;
        k.crossings += c.kind == BreedKind::Crossing;
        k.beyond += c.kind == BreedKind::Beyond;
    }
    return k;
}

// Candidates use both devices, both extreme amounts and 0 to 3 picks, with the count left at its
// default of eight. Fewer than two picks give eight mutations. Two or three picks give 2
// mutations, 3 crossings and 3 moves beyond.
TEST(BreedGeneration, KeepsEveryLimitForAnyPicksAmountAndDevice) {
    for (int device : {0, 1}) {
        const std::vector<uint8_t> current = Current(device);
        const std::vector<std::vector<uint8_t>> picks = {NearTop(device), NearBottom(device),
                                                         testing::Middle(device)};
        for (int amount : {1, 100}) {
            for (std::size_t pickCount = 0; pickCount <= 3; ++pickCount) {
                SCOPED_TRACE("device " + std::to_string(device) + " amount " +
                             std::to_string(amount) + " picks " + std::to_string(pickCount));
                // The fields in order are amount, seed, device and locks; the seed stays at 77 for
                // every case.
                const TBreeding b{amount, 77, device, TuningLocks()};
                // Passes the first pickCount picks.
                const auto candidates =
                    BreedGeneration(current, {picks.begin(), picks.begin() + pickCount}, b);
                ASSERT_EQ(candidates.size(), 8u);
                for (const TCandidate &c : candidates)
                    CheckCandidate(c, current, b);
                const Kinds k = Count(candidates);
                EXPECT_EQ(k.mutations, pickCount < 2 ? 8 : 2);
                EXPECT_EQ(k.crossings, pickCount < 2 ? 0 : 3);
                EXPECT_EQ(k.beyond, pickCount < 2 ? 0 : 3);
            }
        }
    }
}

// A parent of -1 means there is none. Without picks, mutations come from the current patch (-1,
// -1); with one pick, every candidate names pick 0.
TEST(BreedGeneration, NamesTheParentsOfEachCandidate) {
    const std::vector<uint8_t> current = Current(0);
    const TBreeding b{30, 4, 0, {}};
    for (const TCandidate &c : BreedGeneration(current, {}, b))
        EXPECT_EQ(std::make_pair(c.better, c.worse), std::make_pair(-1, -1));
    for (const TCandidate &c : BreedGeneration(current, {NearTop(0)}, b))
        EXPECT_EQ(std::make_pair(c.better, c.worse), std::make_pair(0, -1));
    // Three picks: one crossing and one move beyond per pair, best-second first.
    const auto three = BreedGeneration(current, {NearTop(0), NearBottom(0), current}, b);
    std::vector<std::tuple<BreedKind, int, int>> made;
    for (const TCandidate &c : three)
        made.emplace_back(c.kind, c.better, c.worse);
    using K = BreedKind;
    // The two mutations of the best pick come first. Then each pair, (0,1), (0,2) and (1,2), gives
    // a crossing followed by a move beyond.
    EXPECT_EQ(made, (std::vector<std::tuple<BreedKind, int, int>>{{K::Mutation, 0, -1},
                                                                  {K::Mutation, 0, -1},
                                                                  {K::Crossing, 0, 1},
                                                                  {K::Beyond, 0, 1},
                                                                  {K::Crossing, 0, 2},
                                                                  {K::Beyond, 0, 2},
                                                                  {K::Crossing, 1, 2},
                                                                  {K::Beyond, 1, 2}}));
}

// Mutations of the current patch (no picks) and of one pick move each parameter by at most amount
// percent of its range. The percentage uses integer division: a range of 127 at amount 10 allows
// 10 * 127 / 100 = 12.
TEST(BreedGeneration, MutationsStayWithinTheAmountOfTheirParent) {
    const std::vector<uint8_t> current = Current(1);
    const std::vector<uint8_t> best = NearTop(1);
    for (int amount : {1, 10, 100}) {
        for (const auto &[parent, picks] :
             {std::make_pair(current, std::vector<std::vector<uint8_t>>{}),
              std::make_pair(best, std::vector<std::vector<uint8_t>>{best})}) {
            int moved = 0;
            for (const TCandidate &c : BreedGeneration(current, picks, {amount, 3, 1, {}})) {
                for (uint16_t number : DumpParameterNumbers()) {
                    if (number < ParameterCount && IsReservedRow(number))
                        continue; // the current patch's, whatever the parent holds
                    const auto [low, high] = LimitsOf(number, 1);
                    const int before = Value(parent, number, 1);
                    const int after = Value(c.dump, number, 1);
                    // At amount 1, a range below 100 allows 0, so only parameters with ranges of
                    // 100 or more may move.
                    EXPECT_LE(std::abs(after - before), amount * (high - low) / 100) << number;
                    moved += after != before;
                }
            }
            EXPECT_GT(moved, 0) << "amount " << amount;
        }
    }
}

// Calls check(number, better value, worse value, candidate value) for every parameter of each
// candidate of the kind, bred from the two picks.
void ForEachValue(const std::vector<TCandidate> &candidates, BreedKind kind,
                  const std::vector<uint8_t> &better, const std::vector<uint8_t> &worse,
                  const std::function<void(uint16_t, int, int, int)> &check) {
    // Values are read on device 0 only, so this helper suits only the Synth tests.
    for (const TCandidate &c : candidates)
        if (c.kind == kind)
            for (uint16_t number : DumpParameterNumbers())
                check(number, Value(better, number, 0), Value(worse, number, 0),
                      Value(c.dump, number, 0));
}

// Ten seeds each breed crossings of a pick near the top with one near the bottom. Continuous
// values must lie between the picks and average a quarter of the way from the better to the worse.
// Choice parameters must take one pick's value, favouring the better.
TEST(BreedGeneration, CrossingsLieBetweenThePicksNearerTheBetter) {
    const std::vector<uint8_t> better = NearTop(0);
    const std::vector<uint8_t> worse = NearBottom(0);
    double shareSum = 0;
    int shares = 0, choicesOfBetter = 0, choicesOfWorse = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        ForEachValue(BreedGeneration(better, {better, worse}, {50, seed, 0, {}}),
                     BreedKind::Crossing, better, worse, [&](uint16_t number, int b, int w, int v) {
                         if (IsChoiceParameter(number)) {
                             EXPECT_TRUE(v == b || v == w) << number;
                             choicesOfBetter += v == b && b != w;
                             choicesOfWorse += v == w && b != w;
                             return;
                         }
                         EXPECT_GE(v, std::min(b, w)) << number;
                         EXPECT_LE(v, std::max(b, w)) << number;
                         // Only gaps of 20 or more are measured, so one step of rounding shifts
                         // the share by at most 1/20. For example, b = 80, w = 20, v = 65 gives
                         // share (65 - 80) / (20 - 80) = 0.25.
                         if (std::abs(b - w) >= 20) {
                             const double share = static_cast<double>(v - b) / (w - b);
                             // The 1 / |b - w| term allows one unit of rounding past the midpoint.
                             EXPECT_LE(share, 0.5 + 1.0 / std::abs(b - w)) << number;
                             shareSum += share;
                             ++shares;
                         }
                     });
    }
    ASSERT_GT(shares, 0);
    EXPECT_NEAR(shareSum / shares, 0.25, 0.05);
    // The better pick's value must be chosen more than one and a half times as often as the worse
    // pick's; choicesOfWorse * 3 / 2 truncates.
    EXPECT_GT(choicesOfBetter, choicesOfWorse * 3 / 2);
}

// The product (v - b) * (b - w) is never negative when the candidate stays at b or moves on the
// side of b away from w. The step is at most amount percent of the distance, rounded up: b = 50, w
// = 20 at amount 50 allow (50 * 30 + 99) / 100 = 15.
TEST(BreedGeneration, MovesBeyondGoAwayFromTheWorseByAtMostTheAmount) {
    const std::vector<uint8_t> better = testing::Middle(0);
    const std::vector<uint8_t> worse = NearBottom(0);
    for (int amount : {1, 50, 100}) {
        int far = 0;
        ForEachValue(BreedGeneration(better, {better, worse}, {amount, 8, 0, {}}),
                     BreedKind::Beyond, better, worse, [&](uint16_t number, int b, int w, int v) {
                         // A move beyond keeps every choice parameter at the better pick's value.
                         if (IsChoiceParameter(number)) {
                             EXPECT_EQ(v, b) << number;
                             return;
                         }
                         EXPECT_GE((v - b) * (b - w), 0) << "toward the worse: " << number;
                         EXPECT_LE(std::abs(v - b), (amount * std::abs(b - w) + 99) / 100)
                             << number;
                         // Counts moves longer than half the allowed step plus one unit. At amount
                         // 100 over a distance of 30, |v - b| * 100 must exceed 1600, so 17 or
                         // more.
                         far += std::abs(v - b) * 100 > std::abs(b - w) * amount / 2 + 100;
                     });
        if (amount == 100) {
            EXPECT_GT(far, 0) << "a move of the whole distance goes past half of it";
        }
    }
    // From the top away from the bottom, a full move runs into the upper limits.
    const std::vector<uint8_t> top = NearTop(1);
    bool atLimit = false;
    for (const TCandidate &c : BreedGeneration(top, {top, NearBottom(1)}, {100, 2, 1, {}}))
        for (uint16_t number : DumpParameterNumbers())
            atLimit = atLimit || (c.kind == BreedKind::Beyond && !IsChoiceParameter(number) &&
                                  Value(c.dump, number, 1) == LimitsOf(number, 1).second);
    EXPECT_TRUE(atLimit);
}

// The same seed must give identical dumps; seed + 1 must change every candidate; and the eight
// candidates of one generation must all differ.
TEST(BreedGeneration, TheSameSeedBreedsTheSameGeneration) {
    const std::vector<uint8_t> current = Current(0);
    const std::vector<std::vector<uint8_t>> picks = {NearTop(0), NearBottom(0)};
    const auto a = BreedGeneration(current, picks, {25, 1234, 0, TuningLocks()});
    const auto b = BreedGeneration(current, picks, {25, 1234, 0, TuningLocks()});
    const auto other = BreedGeneration(current, picks, {25, 1235, 0, TuningLocks()});
    std::set<std::vector<uint8_t>> distinct;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].dump, b[i].dump) << i;
        EXPECT_NE(a[i].dump, other[i].dump) << i;
        distinct.insert(a[i].dump);
    }
    EXPECT_EQ(distinct.size(), a.size());
}

TEST(BreedGeneration, BringsCountAndAmountIntoTheirRanges) {
    const std::vector<uint8_t> current = Current(0);
    // The fifth field is count. A count of 0 still gives one candidate, and 1000 is capped at
    // MaxGenerationSize.
    TBreeding b{0, 5, 0, {}, 0};
    EXPECT_EQ(BreedGeneration(current, {}, b).size(), 1u);
    b.count = 1000;
    const auto many = BreedGeneration(current, {}, b);
    ASSERT_EQ(many.size(), static_cast<std::size_t>(MaxGenerationSize));
    b.amountPercent = 1;
    // Only candidate 3 is compared, as evidence that amount 0 breeds as amount 1.
    EXPECT_EQ(BreedGeneration(current, {}, b)[3].dump, many[3].dump) << "amount 0 is 1";
    // A fourth pick is left out.
    const std::vector<std::vector<uint8_t>> four = {NearTop(0), NearBottom(0), current, current};
    // Named eight because leaving out count gives eight candidates.
    const TBreeding eight{40, 6, 0, {}};
    const auto withFour = BreedGeneration(current, four, eight);
    const auto withThree = BreedGeneration(current, {four.begin(), four.begin() + 3}, eight);
    for (std::size_t i = 0; i < withThree.size(); ++i)
        EXPECT_EQ(withFour[i].dump, withThree[i].dump);
}

// The constructor breeds the first generation from the current patch with no picks. NextGeneration
// rejects no picks, more than three, a repeated index, and indices below 0 or past the last
// candidate. A rejection returns false and keeps the generation count.
TEST(HillClimb, BreedsFromTheTickedCandidatesBestFirst) {
    const std::vector<uint8_t> current = Current(0);
    THillClimb climb(current, {30, 10, 0, TuningLocks()});
    EXPECT_EQ(climb.GenerationCount(), 1u);
    EXPECT_FALSE(climb.CanGoBack());
    EXPECT_TRUE(climb.Generation().picks.empty());
    ASSERT_EQ(climb.Candidates().size(), 8u);
    const std::vector<TCandidate> first = climb.Candidates();

    for (const std::vector<int> &wrong :
         {std::vector<int>{}, {0, 1, 2, 3}, {2, 2}, {8}, {-1}, {1, 9}}) {
        EXPECT_FALSE(climb.NextGeneration(wrong, {30, 11, 0, TuningLocks()}));
        EXPECT_EQ(climb.GenerationCount(), 1u);
    }
    const TBreeding next{30, 11, 0, TuningLocks()};
    // The order of the ticks is kept: candidate 5, listed first, becomes the best pick.
    ASSERT_TRUE(climb.NextGeneration({5, 2}, next));
    EXPECT_EQ(climb.GenerationCount(), 2u);
    ASSERT_EQ(climb.Generation().picks.size(), 2u);
    EXPECT_EQ(climb.Generation().picks[0], first[5].dump);
    EXPECT_EQ(climb.Generation().picks[1], first[2].dump);
    // The next generation is bred from the original current patch, not from a candidate, with the
    // new breeding settings.
    const auto expected = BreedGeneration(current, {first[5].dump, first[2].dump}, next);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(climb.Candidates()[i].dump, expected[i].dump);

    // Back drops the shown generation, so the count returns to 1. At the first generation, Back
    // returns false.
    EXPECT_TRUE(climb.Back());
    EXPECT_EQ(climb.Candidates()[0].dump, first[0].dump);
    EXPECT_FALSE(climb.Back());
    EXPECT_EQ(climb.GenerationCount(), 1u);
}

// Retry replaces the shown generation rather than adding one. It uses the same picks and the seed
// one above the shown generation's (500 becomes 501), with the new amount and locks and the device
// from before.
TEST(HillClimb, RetryBreedsTheSameGenerationWithTheNextSeed) {
    const std::vector<uint8_t> current = Current(1);
    THillClimb climb(current, {30, 10, 1, {}});
    const auto picked = climb.Candidates()[0].dump;
    ASSERT_TRUE(climb.NextGeneration({0}, {30, 500, 1, {}}));
    const auto before = climb.Candidates();

    climb.Retry(60, TuningLocks());
    EXPECT_EQ(climb.GenerationCount(), 2u) << "in the place of the one shown";
    EXPECT_EQ(climb.Generation().breeding.seed, 501u);
    EXPECT_EQ(climb.Generation().picks, std::vector<std::vector<uint8_t>>{picked});
    const auto again = BreedGeneration(current, {picked}, {60, 501, 1, TuningLocks()});
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(climb.Candidates()[i].dump, again[i].dump);
        EXPECT_NE(climb.Candidates()[i].dump, before[i].dump);
        CheckCandidate(climb.Candidates()[i], current, {60, 501, 1, TuningLocks()});
    }
    // The first generation, retried, is bred from the current patch again.
    ASSERT_TRUE(climb.Back());
    climb.Retry(30, {});
    EXPECT_TRUE(climb.Generation().picks.empty());
    // The first generation was bred with seed 10, so the retry breeds with seed 11 on device 1.
    EXPECT_EQ(climb.Candidates()[0].dump, BreedGeneration(current, {}, {30, 11, 1, {}})[0].dump);
}

// Generations are bred with seeds 1 to 25, and the count stops growing at GenerationHistorySize.
TEST(HillClimb, KeepsTwentyGenerations) {
    THillClimb climb(Current(0), {20, 1, 0, {}});
    std::vector<std::vector<uint8_t>> firstOfEach = {climb.Candidates()[0].dump};
    for (uint32_t g = 2; g <= 25; ++g) {
        ASSERT_TRUE(climb.NextGeneration({0, 1}, {20, g, 0, {}}));
        firstOfEach.push_back(climb.Candidates()[0].dump);
        EXPECT_EQ(climb.GenerationCount(), std::min<std::size_t>(g, GenerationHistorySize));
    }
    for (int back = 1; back < static_cast<int>(GenerationHistorySize); ++back) {
        ASSERT_TRUE(climb.Back()) << back;
        // Stepping back one generation shows the candidates recorded one place earlier in
        // firstOfEach.
        EXPECT_EQ(climb.Candidates()[0].dump, firstOfEach[firstOfEach.size() - 1 - back]);
    }
    EXPECT_FALSE(climb.Back()) << "generations 1-5 were dropped";
    // The oldest generation kept is the one bred with seed 6.
    EXPECT_EQ(climb.Generation().breeding.seed, 6u);
}

} // namespace
} // namespace tw
