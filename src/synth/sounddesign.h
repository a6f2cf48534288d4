// Sound design on whole patches: the parameter changes between two sounds (to hear the stored
// patch against the edited one and back), the messages that carry them, and the mutation that
// moves every parameter by a random step.
//
// Values are slider values (SliderValueInDump): what the window shows and sends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "params/locks.h"
#include "synth/edithistory.h"

namespace tw {

// The parameters a dump carries, in the order they are compared and mutated: rows 0-273, then
// 330 (Mod Source 2 of row 0, the high nibble of row 9). Mod Source 2 331-343 have no place in
// a dump.
const std::vector<uint16_t> &DumpParameterNumbers();

// The slider values of a dump, one per parameter of DumpParameterNumbers in that order; 0 for a
// parameter the dump is too short to hold.
std::vector<int> SoundValues(const std::vector<uint8_t> &dump, int deviceIndex);

// `base` with the values (as SoundValues orders them) written into every parameter that is
// neither a reserved row nor locked; those keep base's bytes, and so do the bytes outside the
// parameters (header, channel, patch number, name).
std::vector<uint8_t> WithSoundValues(const std::vector<uint8_t> &base,
                                     const std::vector<int> &values, const TParameterLocks &locks);

// Every parameter of DumpParameterNumbers whose slider value differs between the two dumps:
// oldValue from `from`, newValue from `to`, in that order. Sending the new values turns the
// sound of `from` into that of `to`; sending the old values turns it back. Both dumps must be
// whole patch dumps (a shorter one compares as no difference for the rows it lacks).
std::vector<TParameterChange> CompareSounds(const std::vector<uint8_t> &from,
                                            const std::vector<uint8_t> &to, int deviceIndex);

// Whether the sound in the rows is an edit of the patch shown there (`shown`, the dump as it
// was shown; empty when none is): some parameter stands elsewhere than in it.
bool RowsHoldEdits(const std::vector<uint8_t> &shown, const std::vector<uint8_t> &rows,
                   int deviceIndex);

// The oscillator-pair pages a program type plays: type 0 oscillator pair 1 only, type 1 pair 2
// only, every other value (2 to 4, and one outside the range) both.
struct TOscillatorPages {
    bool pair1;
    bool pair2;
    bool operator==(const TOscillatorPages &) const = default;
};
TOscillatorPages OscillatorPagesFor(int programType);

enum class ChangeSide { Old, New };

// One parameter-change message (SysEx text, 13 bytes) per change, carrying the side's value.
std::vector<std::string> ParameterChangeTexts(const std::vector<TParameterChange> &changes,
                                              ChangeSide side, const std::string &familyID,
                                              uint8_t channel);

// Writes the side's value of every change into the dump (SetSliderValueInDump). Returns false
// when one could not be written; the others are written all the same.
bool ApplyChanges(std::vector<uint8_t> &dump, const std::vector<TParameterChange> &changes,
                  ChangeSide side);

constexpr int MutateAmountMin = 1;
constexpr int MutateAmountMax = 100;
// The caption of a mutation's undo step: "Undo Mutate".
inline constexpr const char *MutateCaption = "Mutate";

struct TMutation {
    std::vector<uint8_t> dump;             // the mutated patch
    std::vector<TParameterChange> changes; // the parameters that moved: one undo step
    uint32_t seed;                         // the same seed, amount, dump and device repeat it
};

// Moves every parameter of DumpParameterNumbers that is neither a reserved row nor locked by a
// random step of at most amountPercent of its range (whole steps, rounded down: at 1 % a range
// below 100 does not move), within its limits on the device (the Bass II's waveshapes
// included). The new value is drawn evenly from the values within the step and the limits.
// amountPercent is brought into 1-100. Parameters that do not move keep their bytes as they
// are, except that a value outside the limits (which the slider shows at the limit) is written
// as that limit; a locked parameter keeps its bytes whatever they hold, and the others move as
// they would without the lock.
//
// The draws come from std::mt19937 seeded with `seed`, taken as raw numbers (not through a
// standard distribution, whose results differ between libraries), so a seed gives the same
// mutation everywhere.
TMutation MutateSound(const std::vector<uint8_t> &dump, int amountPercent, uint32_t seed,
                      int deviceIndex, const TParameterLocks &locks = {});

// A fresh seed from the system's random source, for a mutation not asked to repeat one.
uint32_t NewMutationSeed();

} // namespace tw
