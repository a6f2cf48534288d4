// Arbitrary SysEx and short messages into the virtual module. After every message: each
// answer is one whole dump of this device and channel, for the patch asked for; the edit
// buffer is a whole dump; the selected program and the Mod Source 2 values stay in their
// ranges. At the end: every RAM preset holds a whole dump for its own number, and a preset
// has changed only if a dump was sent for it or the store command came while it was selected.
#include <cstdint>
#include <vector>

#include "emulator/virtualmodule.h"
#include "framing.h"

namespace {

bool IsDumpOf(const std::vector<uint8_t> &d, uint8_t model, uint8_t channel) {
    return d.size() == tw::kModuleDumpSize && d[0] == 0xF0 && d[1] == 0x00 && d[2] == 0x00 &&
           d[3] == 0x1B && d[4] == 0x02 && d[5] == model && d[6] == channel && d[7] == 0x00 &&
           d.back() == 0xF7;
}

bool HasOwnHeader(const std::vector<uint8_t> &m, uint8_t model, uint8_t channel) {
    return m.size() >= 9 && m[0] == 0xF0 && m[1] == 0x00 && m[2] == 0x00 && m[3] == 0x1B &&
           m[4] == 0x02 && m[5] == model && m[6] == channel && m.back() == 0xF7;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    tw::VirtualModuleOptions options;
    options.deviceIndex = data[0] & 0x01;
    options.channel = static_cast<uint8_t>(data[0] >> 4);
    const uint8_t model = options.deviceIndex == 1 ? 0x0E : 0x09;
    const uint8_t channel = options.channel;
    tw::VirtualModule module(options, nullptr);

    std::vector<std::vector<uint8_t>> ram;
    for (int p = 0; p < tw::kModuleRamPatches; ++p)
        ram.push_back(module.PatchDump(p));

    // Comparing all 64 presets after every message would make the run a hundred times
    // slower; the presets a message may change are collected and compared at the end.
    std::vector<bool> mayChange(tw::kModuleRamPatches, false);
    twfuzz::RecordReader reader(data + 1, size - 1);
    twfuzz::Record record;
    int messages = 0;
    while (reader.Next(record, model, channel) && ++messages <= 64) {
        const std::vector<uint8_t> &m = record.bytes;
        const int selectedBefore = module.SelectedProgram();
        const auto answers = module.Process(m);

        const bool own = HasOwnHeader(m, model, channel);
        for (const auto &a : answers)
            TWFUZZ_CHECK(IsDumpOf(a, model, channel));
        if (!answers.empty()) {
            // Only the two requests are answered.
            TWFUZZ_CHECK(own && (m[7] == 0x01 || m[7] == 0x10));
            if (m[7] == 0x01) {
                TWFUZZ_CHECK(answers.size() == (m[8] == 0x7F ? 64u : 1u));
                for (size_t k = 0; k < answers.size(); ++k)
                    TWFUZZ_CHECK(answers[k][8] == (m[8] == 0x7F ? k : m[8]));
            } else {
                TWFUZZ_CHECK(answers.size() == 1);
                TWFUZZ_CHECK(answers[0][8] == static_cast<uint8_t>(module.SelectedProgram()));
            }
        }

        const bool dumpFor = own && m.size() == tw::kModuleDumpSize && m[7] == 0x00;
        const bool store = own && m.size() == 10 && m[7] == 0x07 && m[8] == 0x00;
        if (dumpFor && m[8] < tw::kModuleRamPatches)
            mayChange[m[8]] = true;
        if (store && selectedBefore < tw::kModuleRamPatches)
            mayChange[static_cast<size_t>(selectedBefore)] = true;
        TWFUZZ_CHECK(module.SelectedProgram() >= 0 &&
                     module.SelectedProgram() < tw::kModulePatches);
        TWFUZZ_CHECK(IsDumpOf(module.EditBufferDump(), model, channel));
        for (int row = 0; row < 14; ++row) {
            const int v = module.ModSource2Value(row);
            TWFUZZ_CHECK(v >= 16 && v <= 31);
        }
    }
    for (int p = 0; p < tw::kModuleRamPatches; ++p) {
        const std::vector<uint8_t> now = module.PatchDump(p);
        TWFUZZ_CHECK(IsDumpOf(now, model, channel) && now[8] == p);
        if (now != ram[static_cast<size_t>(p)])
            TWFUZZ_CHECK(mayChange[static_cast<size_t>(p)]);
    }
    return 0;
}
