// Hill-climbing: generations of candidate sounds bred from the ones the musician picks, so that
// finding a sound is listening and choosing.
//
// A generation is bred from up to three picks, ranked best, second and third, on the patch in
// the editor ("current"): crossings of each pair of picks (each parameter nearer to the better
// one), moves beyond a pick away from the pick it beat, and mutations of the best. With no pick
// (the first generation) every candidate is a mutation of the current patch. Every value is a
// slider value within its parameter's limits on the device; reserved rows and locked
// parameters keep the current patch's bytes, and so do header, channel, patch number and name.
//
// Seeded: the same current patch, picks, amount, seed, device and locks breed the same
// generation. The draws are raw std::mt19937 numbers, as for MutateSound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "params/locks.h"

namespace tw {

constexpr int GenerationSize = 8;
constexpr int MaxPicks = 3;
constexpr int MaxGenerationSize = 64;
// The generations "Back" can return to, the one shown included.
constexpr std::size_t GenerationHistorySize = 20;

struct TBreeding {
    int amountPercent = 20; // 1-100: the mutations' step and how far a move goes beyond a pick
    uint32_t seed = 0;
    int deviceIndex = 0;
    TParameterLocks locks;
    int count = GenerationSize; // candidates, brought into 1-MaxGenerationSize
};

enum class BreedKind {
    Mutation, // of the best pick (of the current patch when there is none)
    Crossing, // of the picks `better` and `worse`
    Beyond,   // from `better` on, away from `worse`
};

struct TCandidate {
    std::vector<uint8_t> dump;
    BreedKind kind = BreedKind::Mutation;
    int better = -1; // index into the picks; -1 for a mutation of the current patch
    int worse = -1;  // index into the picks; -1 for a mutation
};

// The candidates, in this order: with two or three picks, first one mutation of the best per
// four candidates (at least one), then crossings and moves beyond in turn, pair after pair
// (best-second, best-third, second-third); with one pick, mutations of it; with none,
// mutations of the current patch. Picks past the third are left out. A pick is a whole dump;
// its values are read as slider values on the device.
//
// Crossing: each numeric parameter moves from the better value toward the worse one by a
// random share of at most half the way (a quarter on average); each choice parameter
// (IsChoiceParameter) is the better pick's with a chance of two in three, else the worse
// one's. Move beyond: each numeric parameter goes on past the better value, away from the
// worse, by amountPercent % of the distance between them, times a random factor of 1/2 to 1;
// a choice parameter keeps the better value. Mutation: MutateSound at amountPercent.
std::vector<TCandidate> BreedGeneration(const std::vector<uint8_t> &current,
                                        const std::vector<std::vector<uint8_t>> &picks,
                                        const TBreeding &breeding);

struct TGeneration {
    std::vector<std::vector<uint8_t>> picks; // bred from, best first; empty for the first one
    TBreeding breeding;
    std::vector<TCandidate> candidates;
};

// The hill-climbing page's state: the generations bred from the patch in the editor.
class THillClimb {
  public:
    // The first generation, bred from `current`, the patch in the editor.
    THillClimb(std::vector<uint8_t> current, const TBreeding &breeding);

    const std::vector<uint8_t> &Current() const { return current_; }
    const TGeneration &Generation() const { return generations_.back(); }
    const std::vector<TCandidate> &Candidates() const { return Generation().candidates; }
    // The generations kept, the one shown included: 1 to GenerationHistorySize.
    std::size_t GenerationCount() const { return generations_.size(); }
    bool CanGoBack() const { return generations_.size() > 1; }

    // "Next generation": bred from the ticked candidates of the generation shown, best first
    // (1 to MaxPicks distinct indices). Returns false, and breeds nothing, for none, more than
    // MaxPicks, a repeated index or one outside the generation. The oldest generation is
    // dropped once more than GenerationHistorySize are kept.
    bool NextGeneration(const std::vector<int> &ticked, const TBreeding &breeding);
    // "Back": the generation before is shown again; false (nothing changes) at the first.
    bool Back();
    // "Retry": the generation shown is bred again from the same picks, with the next seed
    // (seed + 1) and the amount and locks given; it takes the place of the one shown.
    void Retry(int amountPercent, const TParameterLocks &locks);

  private:
    std::vector<uint8_t> current_;
    std::deque<TGeneration> generations_;
};

} // namespace tw
