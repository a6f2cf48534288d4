/*
 * Works on whole patches through the slider values of the parameters DumpParameterNumbers lists:
 * reading them out of a dump, writing them back, diffing two dumps into TParameterChange lists,
 * and turning those into messages or back into a dump. MutateSound draws from a seeded
 * std::mt19937 in that same list order, so the order fixes which draw each parameter gets. All
 * reads and writes go through SliderValueInDump and SetSliderValueInDump, with limits per device
 * index.
 */
#include "synth/sounddesign.h"

#include <algorithm>
#include <random>

#include "params/parameters.h"
#include "synth/sysex.h"

namespace tw {

const std::vector<uint16_t> &DumpParameterNumbers() {
    // Built once on the first call (a function-local static, initialised once even across
    // threads); every later call returns the same vector, whose order the other functions rely on.
    static const std::vector<uint16_t> numbers = [] {
        std::vector<uint16_t> n;
        for (int row = 0; row < ParameterCount; ++row)
            n.push_back(ParameterNumber(row));
        n.push_back(ModSource2ParameterNumber(CoupledModSource2Row));
        return n;
    }();
    return numbers;
}

std::vector<int> SoundValues(const std::vector<uint8_t> &dump, int deviceIndex) {
    std::vector<int> values;
    values.reserve(DumpParameterNumbers().size());
    for (uint16_t number : DumpParameterNumbers())
        values.push_back(SliderValueInDump(dump, number, deviceIndex).value_or(0));
    return values;
}

std::vector<uint8_t> WithSoundValues(const std::vector<uint8_t> &base,
                                     const std::vector<int> &values, const TParameterLocks &locks) {
    std::vector<uint8_t> dump = base;
    const std::vector<uint16_t> &numbers = DumpParameterNumbers();
    // Stops at the shorter list, so a short values vector leaves the later parameters as base
    // holds them.
    for (std::size_t i = 0; i < numbers.size() && i < values.size(); ++i)
        if (!IsReservedRow(numbers[i]) && !locks.IsLocked(numbers[i]))
            SetSliderValueInDump(dump, numbers[i], values[i]);
    return dump;
}

std::vector<TParameterChange> CompareSounds(const std::vector<uint8_t> &from,
                                            const std::vector<uint8_t> &to, int deviceIndex) {
    std::vector<TParameterChange> changes;
    for (uint16_t number : DumpParameterNumbers()) {
        const auto a = SliderValueInDump(from, number, deviceIndex);
        const auto b = SliderValueInDump(to, number, deviceIndex);
        // A parameter that either dump cannot hold is skipped, not reported as a change.
        if (a && b && *a != *b)
            changes.push_back({number, *a, *b});
    }
    return changes;
}

bool RowsHoldEdits(const std::vector<uint8_t> &shown, const std::vector<uint8_t> &rows,
                   int deviceIndex) {
    // With no shown patch there is nothing to compare against, so the rows count as unedited.
    return !shown.empty() && !CompareSounds(shown, rows, deviceIndex).empty();
}

TOscillatorPages OscillatorPagesFor(int programType) {
    // Type 0 gives {true, false}, type 1 {false, true}, any other value {true, true}.
    return {programType != 1, programType != 0};
}

std::vector<std::string> ParameterChangeTexts(const std::vector<TParameterChange> &changes,
                                              ChangeSide side, const std::string &familyID,
                                              uint8_t channel) {
    std::vector<std::string> texts;
    texts.reserve(changes.size());
    for (const TParameterChange &c : changes) {
        const int value = side == ChangeSide::New ? c.newValue : c.oldValue;
        texts.push_back(SYSEXstr_ParameterChange(familyID, channel, c.parameterNumber,
                                                 static_cast<int8_t>(value)));
    }
    return texts;
}

bool ApplyChanges(std::vector<uint8_t> &dump, const std::vector<TParameterChange> &changes,
                  ChangeSide side) {
    bool all = true;
    for (const TParameterChange &c : changes)
        all = SetSliderValueInDump(dump, c.parameterNumber,
                                   side == ChangeSide::New ? c.newValue : c.oldValue) &&
              all;
    return all;
}

namespace {

// Lowest and highest slider value of a parameter on the device.
std::pair<int, int> Limits(uint16_t number, int deviceIndex) {
    const TParameterRec *rec = ParameterByNumber(number);
    // Rows below ParameterCount take their per-device maximum from RowMax; other numbers, such as
    // 330, take the table's Max.
    const int high = number < ParameterCount ? RowMax(number, deviceIndex) : rec->Max;
    return {rec->Min, high};
}

} // namespace

TMutation MutateSound(const std::vector<uint8_t> &dump, int amountPercent, uint32_t seed,
                      int deviceIndex, const TParameterLocks &locks) {
    const int amount = std::clamp(amountPercent, MutateAmountMin, MutateAmountMax);
    TMutation result{dump, {}, seed};
    std::mt19937 generator(seed);
    for (uint16_t number : DumpParameterNumbers()) {
        if (IsReservedRow(number))
            continue;
        const auto value = SliderValueInDump(dump, number, deviceIndex);
        if (!value)
            continue;
        const auto [low, high] = Limits(number, deviceIndex);
        // Integer division rounds down: amount 1 on a range of 0-99 gives step 0, so from equals
        // to and the draw returns the value itself.
        const int step = amount * (high - low) / 100;
        const int from = std::max(low, *value - step);
        const int to = std::min(high, *value + step);
        // At most 256 values: the bias of the remainder over 2^32 is below one in ten million.
        const int drawn =
            from + static_cast<int>(generator() % static_cast<uint32_t>(to - from + 1));
        // A locked parameter takes its draw all the same, so that a lock leaves the others
        // moving as the seed moved them without it.
        if (locks.IsLocked(number))
            continue;
        // A stored value outside the limits, which the slider shows at the limit, is brought
        // inside even where it does not move.
        const bool outside =
            number < ParameterCount && ControlValueFromDump(dump, number) != *value;
        if (drawn != *value || outside)
            SetSliderValueInDump(result.dump, number, drawn);
        if (drawn != *value)
            result.changes.push_back({number, *value, drawn});
    }
    return result;
}

uint32_t NewMutationSeed() {
    std::random_device device;
    return device();
}

} // namespace tw
