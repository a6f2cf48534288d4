// "Copy section to ...": the settings of one section of the parameter table (an oscillator
// pair, a filter, an envelope, an LFO) onto another of its kind, as the parameter changes the
// window makes one undo step of and sends to the module.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "synth/edithistory.h"

namespace tw {

// The slider value of a parameter number now, or std::nullopt where there is none (the
// window has one for every slider; a dump none for Mod Source 2 331-343).
using SliderValues = std::function<std::optional<int>(uint16_t parameterNumber)>;

// The slider values of a dump (SliderValueInDump) on a device; the dump must outlive them.
SliderValues DumpSliderValues(const std::vector<uint8_t> &dump, int deviceIndex);

// For each pair of SectionPairs(from, to) whose values differ: old the value of the target
// parameter, new the source's value brought into the target's limits on the device (the
// pitch-modulation range of oscillators 3 and 4 runs to 14, that of 1 and 2 to 13). A pair
// where either value is missing is left out. Empty when `to` is no copy target of `from`.
std::vector<TParameterChange> CopySectionChanges(int from, int to, const SliderValues &values,
                                                 int deviceIndex);

// The caption of the undo step: "Copy Filter 1 to Filter 2".
std::string CopySectionCaption(int from, int to);

} // namespace tw
