// Patches for the sound-design tests: every slider value picked from its limits on a device.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "params/parameters.h"
#include "synth/sounddesign.h"
#include "synthfixtures.h"

namespace tw::testing {

// Lowest and highest slider value of a parameter on a device, written out again here so that
// a fault in the program's own limits shows.
inline std::pair<int, int> LimitsOf(uint16_t number, int device) {
    if (number == 330)
        return {16, 31};
    const TParameterRec &rec = ParameterTable[number];
    const bool wave = number == 0 || number == 17 || number == 179 || number == 196;
    return {rec.Min, wave && device == 1 ? 77 : rec.Max};
}

// A patch dump of the device whose every slider value is picked from its limits.
inline std::vector<uint8_t> Patch(int device, const std::function<int(int, int)> &pick) {
    std::vector<uint8_t> dump = MakeDump(device == 1 ? 0x0E : 0x09);
    for (uint16_t number : DumpParameterNumbers()) {
        const auto [low, high] = LimitsOf(number, device);
        EXPECT_TRUE(SetSliderValueInDump(dump, number, pick(low, high)));
    }
    return dump;
}

inline std::vector<uint8_t> Lowest(int device) {
    return Patch(device, [](int low, int) { return low; });
}
inline std::vector<uint8_t> Highest(int device) {
    return Patch(device, [](int, int high) { return high; });
}
inline std::vector<uint8_t> Middle(int device) {
    return Patch(device, [](int low, int high) { return (low + high) / 2; });
}

} // namespace tw::testing
