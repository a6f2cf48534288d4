/*
 * Turns a section copy into parameter changes: for each parameter pair of the two sections it
 * reads both slider values through a SliderValues function (the window's, or a dump's via
 * DumpSliderValues), clamps the source to the target's limits on the device, and keeps only the
 * pairs that would change.
 */
#include "synth/sectioncopy.h"

#include "params/parameters.h"
#include "params/sections.h"

namespace tw {

SliderValues DumpSliderValues(const std::vector<uint8_t> &dump, int deviceIndex) {
    return [&dump, deviceIndex](uint16_t number) {
        return SliderValueInDump(dump, number, deviceIndex);
    };
}

std::vector<TParameterChange> CopySectionChanges(int from, int to, const SliderValues &values,
                                                 int deviceIndex) {
    std::vector<TParameterChange> changes;
    for (const TParameterPair &pair : SectionPairs(from, to)) {
        const auto source = values(pair.from);
        const auto target = values(pair.to);
        if (!source || !target)
            continue;
        // Comparing after clamping drops a pair that differs only past the target's limits: a
        // source of 14 copied onto a target already at its maximum 13 clamps to 13 and makes no
        // change.
        const int copied = ClampToParameter(pair.to, *source, deviceIndex);
        if (copied != *target)
            changes.push_back({pair.to, *target, copied});
    }
    return changes;
}

std::string CopySectionCaption(int from, int to) {
    if (from < 0 || from >= SectionCount || to < 0 || to >= SectionCount)
        return {};
    return std::string("Copy ") + ParameterSections[static_cast<std::size_t>(from)].Name + " to " +
           ParameterSections[static_cast<std::size_t>(to)].Name;
}

} // namespace tw
