#pragma once
// A growable byte buffer with a read/write position: the unit in which received SysEx
// messages are handed to the input's handler.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tw {

class MemoryStream {
  public:
    const std::vector<uint8_t> &Bytes() const { return bytes_; }
    const uint8_t *Data() const { return bytes_.data(); }
    size_t Size() const { return bytes_.size(); }
    size_t Position() const { return position_; }
    void Seek(size_t position) { position_ = std::min(position, bytes_.size()); }

    // Writes at the position (growing the buffer as needed) and moves the position on.
    void Write(const uint8_t *data, size_t size) {
        if (position_ + size > bytes_.size())
            bytes_.resize(position_ + size);
        std::copy(data, data + size, bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
        position_ += size;
    }
    // Reads up to size bytes from the position; returns how many were read.
    size_t Read(uint8_t *out, size_t size) {
        size_t n = std::min(size, bytes_.size() - position_);
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), n, out);
        position_ += n;
        return n;
    }
    // Replaces the content; the position goes to 0.
    void Assign(std::vector<uint8_t> bytes) {
        bytes_ = std::move(bytes);
        position_ = 0;
    }
    // Empties the stream; its memory is kept for the next message.
    void Clear() {
        bytes_.clear();
        position_ = 0;
    }

  private:
    std::vector<uint8_t> bytes_;
    size_t position_ = 0;
};

} // namespace tw
