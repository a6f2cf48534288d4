// Blending sounds: a patch between up to four corner patches, as the morph pad makes it.
//
// Each numeric parameter is the weighted mean of the corners' slider values, rounded half away
// from zero; each choice parameter (IsChoiceParameter: waveform, source, mode) comes from the
// heaviest corner, the first of equal ones. Reserved rows, locked parameters and the bytes
// outside the parameters (header, channel, patch number, name) are the base patch's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "params/locks.h"

namespace tw {

constexpr int MaxBlendCorners = 4;

struct TBlendCorner {
    const std::vector<uint8_t> *sound; // a whole patch dump
    double weight;                     // a negative or infinite one and NaN count as 0
};

// The blend of the corners written into `base` (the patch in the editor). Corners past
// MaxBlendCorners and without a sound are left out; with no weight above 0, the base is
// given back unchanged.
std::vector<uint8_t> BlendSounds(const std::vector<uint8_t> &base,
                                 const std::vector<TBlendCorner> &corners, int deviceIndex,
                                 const TParameterLocks &locks = {});

// Two corners: amount 0 gives a's sound, 1 b's (brought into 0-1), with a as the base.
std::vector<uint8_t> BlendTwo(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b,
                              double amount, int deviceIndex, const TParameterLocks &locks = {});

// The weights of the pad's four corners (top left, top right, bottom left, bottom right) at
// the point x, y (0-1 each, left to right and top to bottom; brought into 0-1): bilinear, so
// an edge blends its two corners alone and the centre all four alike. They add up to 1.
std::array<double, MaxBlendCorners> PadWeights(double x, double y);

} // namespace tw
