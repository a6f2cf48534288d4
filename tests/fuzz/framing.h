#pragma once
// How the message harnesses cut one fuzz input into a sequence of MIDI messages, and how the
// seed generator writes them. A record is
//   flags (1 byte), length (2 bytes, little-endian), that many bytes (fewer at the end).
// Flag bit 0 wraps the bytes as a SysEx message of the device: the header F0 00 00 1B 02 mm
// cc in front and F7 behind, so that the fuzzer reaches the commands without first having to
// find the header. The remaining flag bits are for the harness to use.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace twfuzz {

constexpr uint8_t kWrapSysEx = 0x01;
constexpr size_t kMaxMessage = 4096;

// Flags of the receipt harness's records: what happens before the message arrives.
namespace receipt {
constexpr uint8_t kRequestFirst = 0x02;  // a request is sent; bits 2-3 choose its state (2-5)
constexpr uint8_t kOtherModel = 0x10;    // wrapped as a message of the Bass II (02 0E), not
                                         // of the Synth (02 09)
constexpr uint8_t kCompleteFirst = 0x20; // the posted completion steps run
constexpr uint8_t kTimeoutFirst = 0x40;  // the transfer timeout fires
constexpr uint8_t kToggleDetect = 0x80;  // the port detection starts or ends
constexpr uint8_t RequestFlags(uint8_t state) {
    return static_cast<uint8_t>(kRequestFirst | (((state - 2) & 0x03) << 2));
}
constexpr uint8_t RequestedState(uint8_t flags) {
    return static_cast<uint8_t>(2 + ((flags >> 2) & 0x03));
}
// The third byte of a receipt input: the receipt's context. Bits 0-1 the chosen device's
// family (none, Synth, Bass II, Organ), bit 2 whether the answers owed are passed, bits 3-5
// the number of output ports the detection's timeout counts.
constexpr uint8_t kContextOwed = 0x04;
constexpr uint8_t ContextByte(int family, bool owed, int outputs) {
    return static_cast<uint8_t>((family & 0x03) | (owed ? kContextOwed : 0) |
                                ((outputs & 0x07) << 3));
}
} // namespace receipt

struct Record {
    uint8_t flags = 0;
    std::vector<uint8_t> bytes; // the message as delivered, wrapping applied
};

inline std::vector<uint8_t> Wrapped(const std::vector<uint8_t> &body, uint8_t model,
                                    uint8_t channel) {
    std::vector<uint8_t> m = {0xF0, 0x00, 0x00, 0x1B, 0x02, model, channel};
    m.insert(m.end(), body.begin(), body.end());
    m.push_back(0xF7);
    return m;
}

class RecordReader {
  public:
    RecordReader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    // False once the input is used up.
    bool Next(Record &record, uint8_t model, uint8_t channel) {
        if (pos_ + 3 > size_)
            return false;
        record.flags = data_[pos_];
        size_t length = data_[pos_ + 1] | (size_t{data_[pos_ + 2]} << 8);
        pos_ += 3;
        if (length > kMaxMessage)
            length = kMaxMessage;
        if (length > size_ - pos_)
            length = size_ - pos_;
        std::vector<uint8_t> body(data_ + pos_, data_ + pos_ + length);
        pos_ += length;
        record.bytes = (record.flags & kWrapSysEx) ? Wrapped(body, model, channel) : body;
        return true;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

// Appends one record to a seed.
inline void AppendRecord(std::vector<uint8_t> &seed, uint8_t flags,
                         const std::vector<uint8_t> &bytes) {
    seed.push_back(flags);
    seed.push_back(static_cast<uint8_t>(bytes.size() & 0xFF));
    seed.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    seed.insert(seed.end(), bytes.begin(), bytes.end());
}

// Stops the run with a message libFuzzer reports as a crash, inputs saved.
[[noreturn]] void Fail(const char *what);

} // namespace twfuzz

#include <cstdio>
#include <cstdlib>
inline void twfuzz::Fail(const char *what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
#define TWFUZZ_CHECK(cond)                                                                         \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::twfuzz::Fail(#cond);                                                                 \
    } while (0)
