// Arbitrary text into SysExTextToStream: it either raises SysExTextError with one of its two
// texts or gives exactly the bytes the hexadecimal pairs stand for; nothing else escapes.
#include <cstdint>
#include <string>
#include <vector>

#include "framing.h"
#include "midi/mididevices.h"

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// What the text must give, worked out independently: "" for an error text.
std::string Expected(const std::string &text, std::vector<uint8_t> &bytes) {
    if (text.size() % 2 != 0)
        return "SysEx string corrupted";
    if (text.size() < 10)
        return "SysEx string too short";
    std::vector<int> digits;
    for (char c : text) {
        if (c == ' ')
            continue;
        if (Hex(c) < 0)
            return "SysEx string corrupted";
        digits.push_back(Hex(c));
    }
    for (size_t k = 0; k + 1 < digits.size(); k += 2)
        bytes.push_back(static_cast<uint8_t>(digits[k] * 16 + digits[k + 1]));
    return "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<uint8_t> want;
    const std::string wantError = Expected(text, want);

    std::vector<uint8_t> got = {0xAA}; // must be replaced on success
    std::string error;
    try {
        tw::SysExTextToStream(text, got);
    } catch (const tw::SysExTextError &e) {
        error = e.what();
    }
    TWFUZZ_CHECK(error == wantError);
    if (wantError.empty())
        TWFUZZ_CHECK(got == want);

    tw::MemoryStream stream;
    std::string streamError;
    try {
        tw::SysExTextToStream(text, stream);
    } catch (const tw::SysExTextError &e) {
        streamError = e.what();
    }
    TWFUZZ_CHECK(streamError == wantError);
    if (wantError.empty()) {
        TWFUZZ_CHECK(stream.Bytes() == want);
        TWFUZZ_CHECK(stream.Position() == 0);
    }
    return 0;
}
