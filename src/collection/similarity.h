#pragma once
// How near two sounds of one device are, over their decoded parameters.
//
// A patch is compared by the values its sliders show (SliderValueInDump): every parameter row
// but the reserved ones, and Mod Source 2 of row 9's high nibble. Each value is kept as its
// distance from the parameter's minimum, one byte (no range is wider than 198).
//
// The distance of patches a and b of one device, over the n compared parameters i with the
// range r_i = max_i - min_i on that device (RowMax; parameters of range 0 are left out):
//
//     d(a, b) = sqrt( (1 / n) * sum_i ((a_i - b_i) / r_i)^2 )
//
// Every parameter weighs the same whatever its range; d is 0 for the same values and 1 when
// every parameter sits at opposite ends of its range.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw {

// The compared values of a whole dump on a device (DeviceSynth or DeviceBass2); empty for
// anything but a whole dump.
std::vector<uint8_t> SoundParameters(const std::vector<uint8_t> &dump, int device);

// How many values SoundParameters gives.
size_t SoundParameterCount();

// d(a, b)^2 of two SoundParameters of the device: the sum of the formula above without the
// root, which orders patches the same way.
double SquaredSoundDistance(const uint8_t *a, const uint8_t *b, int device);

} // namespace tw
