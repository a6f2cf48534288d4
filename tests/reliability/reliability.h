#pragma once
// What the bad-input tests share: a fresh folder per test, dumps made by the virtual module's
// generator, and the listing that shows whether a failed write left anything behind.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace twrel {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class Folder {
  public:
    Folder() {
        static std::atomic<int> counter{0};
        path_ = fs::temp_directory_path() /
                ("tw-reliability-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;
    const fs::path &path() const { return path_; }
    fs::path operator/(const std::string &name) const { return path_ / name; }

  private:
    fs::path path_;
};

inline void WriteFile(const fs::path &file, const Bytes &bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every regular file below the folder, as paths relative to it, sorted.
inline std::vector<std::string> FilesBelow(const fs::path &folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), folder).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// True when some file below the folder has a temporary name (a write that did not finish).
inline bool HasTemporaryFile(const fs::path &folder) {
    for (const std::string &f : FilesBelow(folder))
        if (f.size() >= 4 && f.compare(f.size() - 4, 4, ".tmp") == 0)
            return true;
    return false;
}

// Deterministic noise (xorshift), so that a failure can be replayed.
class Noise {
  public:
    explicit Noise(uint64_t seed) : state_(seed ? seed : 1) {}
    uint64_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    uint8_t Byte() { return static_cast<uint8_t>(Next()); }
    uint8_t DataByte() { return static_cast<uint8_t>(Next() & 0x7F); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

  private:
    uint64_t state_;
};

} // namespace twrel
