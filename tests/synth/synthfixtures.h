// Small helpers shared by the synth tests: hex text to bytes and a well-formed patch dump.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "synth/sysex.h"

namespace tw::testing {

// "F0 00 1B" or "F0001B" -> bytes. Blanks are skipped.
inline std::vector<uint8_t> Bytes(const std::string &hex) {
    std::vector<uint8_t> out;
    std::string digits;
    for (char c : hex)
        if (c != ' ')
            digits += c;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// A 670-byte dump of the given model byte (0x09 Synth, 0x0E Bass II) for patchNr; the data
// bytes carry a nibble pattern so that stray writes show, the name area is empty.
inline std::vector<uint8_t> MakeDump(uint8_t model = 0x09, uint8_t patchNr = 0,
                                     uint8_t channel = 0) {
    std::vector<uint8_t> d(DumpSize, 0);
    const uint8_t header[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, model, channel, 0x00, patchNr};
    for (std::size_t i = 0; i < sizeof header; ++i)
        d[i] = header[i];
    for (std::size_t i = 9; i < 576; ++i)
        d[i] = static_cast<uint8_t>(i % 16);
    d[DumpSize - 1] = 0xF7;
    return d;
}

} // namespace tw::testing
