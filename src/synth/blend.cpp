/*
 * Blends whole patch dumps into one. BlendSounds reads each corner's slider values with
 * SoundValues and mixes them parameter by parameter. It then writes the mix into the base with
 * WithSoundValues, passing the locks on. BlendTwo and PadWeights only build corner weights for
 * BlendSounds.
 */
#include "synth/blend.h"

#include <algorithm>
#include <cmath>

#include "params/parameters.h"
#include "params/valuelabel.h"
#include "synth/sounddesign.h"

namespace tw {

namespace {

// A NaN would come out of std::clamp unchanged, since every comparison with it is false, so it is
// mapped to 0 first; infinities clamp to 0 or 1.
double Clamped01(double v) {
    return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
}

} // namespace

std::vector<uint8_t> BlendSounds(const std::vector<uint8_t> &base,
                                 const std::vector<TBlendCorner> &corners, int deviceIndex,
                                 const TParameterLocks &locks) {
    std::vector<std::vector<int>> values;
    std::vector<double> weights;
    for (const TBlendCorner &corner : corners) {
        // The cap counts only corners actually taken: a corner without a sound is skipped before
        // it is counted, so it does not use up one of the MaxBlendCorners places.
        if (static_cast<int>(values.size()) == MaxBlendCorners)
            break;
        if (corner.sound == nullptr)
            continue;
        values.push_back(SoundValues(*corner.sound, deviceIndex));
        weights.push_back(std::isfinite(corner.weight) ? std::max(0.0, corner.weight) : 0.0);
    }
    double total = 0;
    for (double w : weights)
        total += w;
    // With no corners, or with every weight at 0, there is nothing to divide by, so the base comes
    // back as it is.
    if (!(total > 0))
        return base;
    // max_element returns the first of equal maxima, so a tie goes to the earliest corner. values
    // is not empty here, because total > 0 needs at least one weight.
    const std::size_t heaviest = static_cast<std::size_t>(
        std::max_element(weights.begin(), weights.end()) - weights.begin());

    const std::vector<uint16_t> &numbers = DumpParameterNumbers();
    std::vector<int> blend(numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (IsChoiceParameter(numbers[i])) {
            blend[i] = values[heaviest][i];
            continue;
        }
        double sum = 0;
        for (std::size_t c = 0; c < values.size(); ++c)
            sum += weights[c] * values[c][i];
        // Example: weights 1 and 3 with values 10 and 30 give sum 100 and 100/4 = 25. Weights 1
        // and 1 with values 0 and 1 give 0.5, which lround makes 1. The result is then brought
        // into the parameter's limits on the device.
        blend[i] =
            ClampToParameter(numbers[i], static_cast<int>(std::lround(sum / total)), deviceIndex);
    }
    return WithSoundValues(base, blend, locks);
}

std::vector<uint8_t> BlendTwo(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b,
                              double amount, int deviceIndex, const TParameterLocks &locks) {
    const double t = Clamped01(amount);
    // a is both the base and the first corner, so the bytes outside the parameters are a's. At t
    // 0, b weighs nothing; at t 1, a weighs nothing.
    return BlendSounds(a, {{&a, 1.0 - t}, {&b, t}}, deviceIndex, locks);
}

std::array<double, MaxBlendCorners> PadWeights(double x, double y) {
    const double u = Clamped01(x);
    const double v = Clamped01(y);
    // Example: x 0.25 and y 0.5 give 0.375, 0.125, 0.375 and 0.125, which add up to 1.
    return {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
}

} // namespace tw
