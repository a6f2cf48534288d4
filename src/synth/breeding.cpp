/*
 * Breeds candidate patch dumps. BreedGeneration reads the picks as slider-value vectors and makes
 * mutations through MutateSound, and crossings and moves beyond through the local helpers. It
 * writes every result into the current patch with WithSoundValues. THillClimb keeps the current
 * patch and a deque of generations, the last one being the one shown. NextGeneration checks the
 * ticked indices before it appends a generation, Back pops the last one, and Retry breeds the last
 * one again in place with the seed moved on.
 */
#include "synth/breeding.h"

#include <algorithm>
#include <random>
#include <utility>

#include "params/parameters.h"
#include "params/valuelabel.h"
#include "synth/sounddesign.h"

namespace tw {

namespace {

// n / d rounded half away from zero; d > 0.
int RoundedDivision(long long n, long long d) {
    // Half the divisor is added to the magnitude before the truncating division, so a half goes
    // away from zero: 5/2 gives 3 and -5/2 gives -3.
    return static_cast<int>(n >= 0 ? (n + d / 2) / d : -((-n + d / 2) / d));
}

// A share drawn evenly from 0 to 1000 (per mille).
int DrawPerMille(std::mt19937 &generator) {
    // The range is 0 to 1000 inclusive, so 1000 stands for the whole share.
    return static_cast<int>(generator() % 1001u);
}

std::vector<int> Crossing(const std::vector<int> &better, const std::vector<int> &worse,
                          std::mt19937 &generator) {
    const std::vector<uint16_t> &numbers = DumpParameterNumbers();
    std::vector<int> values(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (IsChoiceParameter(numbers[i])) {
            // The remainder is non-zero in two of three cases, and those take the better value.
            values[i] = generator() % 3u != 0 ? better[i] : worse[i];
        } else {
            // At most half the way toward the worse: the value stays nearer the better one.
            const long long way = static_cast<long long>(worse[i] - better[i]);
            // way * draw / 2000 is at most half of way. Example: better 40, worse 100, draw 500
            // give 60*500/2000 = 15, so 55. The result lies between the two pick values.
            values[i] = better[i] + RoundedDivision(way * DrawPerMille(generator), 2000);
        }
    }
    return values;
}

std::vector<int> Beyond(const std::vector<int> &better, const std::vector<int> &worse,
                        int amountPercent, int deviceIndex, std::mt19937 &generator) {
    const std::vector<uint16_t> &numbers = DumpParameterNumbers();
    std::vector<int> values = better;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (IsChoiceParameter(numbers[i]))
            continue;
        // amount % of the distance, times a factor of 1/2 to 1 (1000 + draw over 2000).
        const long long away = static_cast<long long>(better[i] - worse[i]) * amountPercent *
                               (1000 + DrawPerMille(generator));
        // The division by 100 * 2000 takes out both the percent and the per-mille factor. Example:
        // better 60, worse 40, amount 20, draw 500 give 20*20*1500 = 600000, and 600000/200000 =
        // 3, so 63. The clamp matters because this value can leave the parameter's limits.
        values[i] = ClampToParameter(numbers[i], better[i] + RoundedDivision(away, 100 * 2000),
                                     deviceIndex);
    }
    return values;
}

} // namespace

std::vector<TCandidate> BreedGeneration(const std::vector<uint8_t> &current,
                                        const std::vector<std::vector<uint8_t>> &picks,
                                        const TBreeding &breeding) {
    const int amount = std::clamp(breeding.amountPercent, MutateAmountMin, MutateAmountMax);
    const int count = std::clamp(breeding.count, 1, MaxGenerationSize);
    const int device = breeding.deviceIndex;
    const std::size_t pickCount = std::min<std::size_t>(picks.size(), MaxPicks);

    std::vector<std::vector<int>> pickValues;
    for (std::size_t p = 0; p < pickCount; ++p)
        pickValues.push_back(SoundValues(picks[p], device));
    std::vector<std::pair<int, int>> pairs; // better, worse: each pick beat the ones after it
    for (int a = 0; a < static_cast<int>(pickCount); ++a)
        for (int b = a + 1; b < static_cast<int>(pickCount); ++b)
            pairs.emplace_back(a, b);
    // With at least one pair, a quarter of the count (at least one) are mutations: a count of 8
    // gives 2 mutations and 6 bred candidates. With 0 or 1 pick there are no pairs, and every
    // candidate is a mutation.
    const int mutations = pairs.empty() ? count : std::max(1, count / 4);

    // Each candidate draws from a generator of its own, seeded from the generation's, so that
    // one candidate's draws do not shift those of the next.
    std::mt19937 seeds(breeding.seed);
    std::vector<TCandidate> candidates;
    for (int c = 0; c < count; ++c) {
        // A seed is drawn for every candidate, whatever its kind, so candidate c's seed depends
        // only on breeding.seed and c.
        const uint32_t seed = seeds();
        TCandidate candidate;
        std::vector<int> values;
        if (c < mutations) {
            const std::vector<uint8_t> &parent = pickCount > 0 ? picks[0] : current;
            candidate.better = pickCount > 0 ? 0 : -1;
            values =
                SoundValues(MutateSound(parent, amount, seed, device, breeding.locks).dump, device);
        } else {
            const int slot = c - mutations;
            // slot/2 gives each pair a crossing and then a beyond. The modulo starts again at the
            // first pair once every pair has been used: with 3 pairs, slots 0-5 take pairs
            // 0,0,1,1,2,2. pairs cannot be empty here, since then every c is a mutation.
            const auto [better, worse] = pairs[static_cast<std::size_t>(slot / 2) % pairs.size()];
            candidate.kind = slot % 2 == 0 ? BreedKind::Crossing : BreedKind::Beyond;
            candidate.better = better;
            candidate.worse = worse;
            std::mt19937 generator(seed);
            const auto &b = pickValues[static_cast<std::size_t>(better)];
            const auto &w = pickValues[static_cast<std::size_t>(worse)];
            values = candidate.kind == BreedKind::Crossing
                         ? Crossing(b, w, generator)
                         : Beyond(b, w, amount, device, generator);
        }
        // Every candidate, mutations included, is written into current. Its bytes outside the
        // values and its locked parameters are therefore the current patch's, even when its values
        // came from a pick.
        candidate.dump = WithSoundValues(current, values, breeding.locks);
        candidates.push_back(std::move(candidate));
    }
    return candidates;
}

THillClimb::THillClimb(std::vector<uint8_t> current, const TBreeding &breeding)
    : current_(std::move(current)) {
    // The first generation has no picks, so each of its candidates is a mutation of current_.
    generations_.push_back({{}, breeding, BreedGeneration(current_, {}, breeding)});
}

bool THillClimb::NextGeneration(const std::vector<int> &ticked, const TBreeding &breeding) {
    const std::vector<TCandidate> &shown = Candidates();
    if (ticked.empty() || ticked.size() > MaxPicks)
        return false;
    std::vector<std::vector<uint8_t>> picks;
    for (std::size_t i = 0; i < ticked.size(); ++i) {
        const int t = ticked[i];
        // The find over the earlier entries rejects a repeated index. Every check runs before
        // anything is bred or stored, so a false return leaves the state as it was.
        if (t < 0 || t >= static_cast<int>(shown.size()) ||
            std::find(ticked.begin(), ticked.begin() + static_cast<std::ptrdiff_t>(i), t) !=
                ticked.begin() + static_cast<std::ptrdiff_t>(i))
            return false;
        picks.push_back(shown[static_cast<std::size_t>(t)].dump);
    }
    std::vector<TCandidate> candidates = BreedGeneration(current_, picks, breeding);
    generations_.push_back({std::move(picks), breeding, std::move(candidates)});
    // The generation just added sits at the back, so only the oldest is dropped. More than
    // GenerationHistorySize generations are never kept.
    if (generations_.size() > GenerationHistorySize)
        generations_.pop_front();
    return true;
}

bool THillClimb::Back() {
    // The first generation is never popped, so generations_ is never empty and Generation() always
    // has a back.
    if (!CanGoBack())
        return false;
    generations_.pop_back();
    return true;
}

void THillClimb::Retry(int amountPercent, const TParameterLocks &locks) {
    TGeneration &generation = generations_.back();
    generation.breeding.amountPercent = amountPercent;
    generation.breeding.locks = locks;
    // The stored amount is not clamped here; BreedGeneration clamps it. The seed is a uint32_t, so
    // it wraps at 2^32.
    ++generation.breeding.seed;
    generation.candidates = BreedGeneration(current_, generation.picks, generation.breeding);
}

} // namespace tw
