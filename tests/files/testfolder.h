#pragma once
// A fresh folder per test, removed afterwards, and the dumps the tests store and write.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "files/filewrite.h"
#endif

namespace twtest {

class TestFolder {
  public:
    TestFolder() {
        static std::atomic<int> counter{0};
        // With a number drawn per run: Windows' process ids come again soon, and MinGW's
        // remove_all cannot take a folder whose path is longer than 260 characters.
        static const unsigned run = std::random_device{}();
        path_ = std::filesystem::temp_directory_path() /
                ("tw-files-" + std::to_string(::getpid()) + "-" + std::to_string(run % 100000) +
                 "-" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TestFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;
    const std::filesystem::path &path() const { return path_; }
    // The name in UTF-8, as the program's paths are.
    std::filesystem::path operator/(const std::string &name) const {
        return path_ / std::filesystem::path(std::u8string(name.begin(), name.end()));
    }

  private:
    std::filesystem::path path_;
};

// A 670-byte patch dump of the family bytes 02 mm on channel cc for patch pp; the parameter
// bytes carry `fill` so that dumps can be told apart, the name area is empty.
inline std::vector<uint8_t> MakeDump(uint8_t model, uint8_t channel, uint8_t patch,
                                     uint8_t fill = 0x05) {
    std::vector<uint8_t> d(670, fill);
    const uint8_t header[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, model, channel, 0x00, patch};
    std::copy(std::begin(header), std::end(header), d.begin());
    std::fill(d.begin() + 557, d.begin() + 669, 0x00);
    d[669] = 0xF7;
    return d;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path &file, const std::vector<uint8_t> &bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Names of the files in a folder, sorted, in UTF-8.
inline std::vector<std::string> FileNames(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    const auto add = [&names](const std::filesystem::path &name) {
        const std::u8string text = name.u8string();
        names.emplace_back(text.begin(), text.end());
    };
#ifdef _WIN32
    // Windows' own calls: MinGW's folder iterator cannot open a path past 260 characters.
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((tw::LongPathForm(folder) + L"\\*").c_str(), &found);
    for (bool more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        if (std::wstring(found.cFileName) != L"." && std::wstring(found.cFileName) != L"..")
            add(found.cFileName);
    }
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
#else
    for (const auto &e : std::filesystem::directory_iterator(folder))
        add(e.path().filename());
#endif
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace twtest
