/*
 * Turns a whole dump into one byte per compared parameter and weighs the squared differences of
 * two such byte lists. The list of compared parameter numbers and the weights of each device are
 * built once, on first use, in one cached Compared. SoundParameters and SquaredSoundDistance both
 * walk that same list in the same order, so value i of a patch always meets weight i.
 */
#include "collection/similarity.h"

#include <algorithm>
#include <array>

#include "params/parameters.h"
#include "synth/devices.h"
#include "synth/sysex.h"

namespace tw {

namespace {

// weights holds one list per device index, each as long as numbers and in the same order.
struct Compared {
    std::vector<int> numbers;                   // parameter numbers, in order
    std::array<std::vector<double>, 2> weights; // per device: 1 / (n * r_i^2)
};

int MinOf(int number) {
    return ParameterByNumber(number)->Min;
}

// The coupled Mod Source 2 number takes its range from the parameter table alone, the same on
// every device; every other number takes RowMax of the device.
int RangeOf(int number, int device) {
    if (number == ModSource2ParameterNumber(CoupledModSource2Row)) {
        const TParameterRec *rec = ParameterByNumber(number);
        return rec->Max - rec->Min;
    }
    return RowMax(number, device) - MinOf(number);
}

const Compared &ComparedParameters() {
    static const Compared compared = [] {
        Compared c;
        // A row is kept only if it is not reserved and has a range above 0 on both devices, so no
        // weight divides by zero and both devices compare the same list.
        for (int row = 0; row < ParameterCount; ++row)
            if (!IsReservedRow(row) && RangeOf(row, DeviceSynth) > 0 &&
                RangeOf(row, DeviceBass2) > 0)
                c.numbers.push_back(ParameterNumber(row));
        // Added after all rows, so its value is always the last byte of SoundParameters.
        c.numbers.push_back(ModSource2ParameterNumber(CoupledModSource2Row));
        // n counts that last entry too; with 40 entries and a range of 99, a weight is 1 / (40 *
        // 9801).
        const double n = static_cast<double>(c.numbers.size());
        for (int device = 0; device < DeviceCount; ++device)
            for (const int number : c.numbers) {
                const double range = RangeOf(number, device);
                c.weights[static_cast<size_t>(device)].push_back(1.0 / (n * range * range));
            }
        return c;
    }();
    return compared;
}

} // namespace

size_t SoundParameterCount() {
    return ComparedParameters().numbers.size();
}

std::vector<uint8_t> SoundParameters(const std::vector<uint8_t> &dump, int device) {
    std::vector<uint8_t> values;
    if (dump.size() != DumpSize || DeviceByIndex(device) == nullptr)
        return values;
    const Compared &compared = ComparedParameters();
    values.reserve(compared.numbers.size());
    for (const int number : compared.numbers) {
        // A value the dump cannot give counts as the minimum, so it is stored as 0.
        const int value = SliderValueInDump(dump, number, device).value_or(MinOf(number));
        values.push_back(
            static_cast<uint8_t>(std::clamp(value - MinOf(number), 0, RangeOf(number, device))));
    }
    return values;
}

double SquaredSoundDistance(const uint8_t *a, const uint8_t *b, int device) {
    // Any device but DeviceBass2 uses the DeviceSynth weights; a and b must each hold
    // SoundParameterCount bytes.
    const std::vector<double> &weights =
        ComparedParameters().weights[device == DeviceBass2 ? DeviceBass2 : DeviceSynth];
    double sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double step = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += weights[i] * step * step;
    }
    return sum;
}

} // namespace tw
