#pragma once
// A tree of 100,000 patches as years of a musician's downloads and banks make it: 10,000 .syx
// files of 10 dumps each (6.7 MB) under 100 folders, half of them Synth banks, half Bass II
// banks, every parameter drawn at random within its range; every 20th file holds the sounds
// of the file before it under other names. The collection's benchmarks and the Library
// page's import it.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "params/parameters.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace collectiontree {

namespace fs = std::filesystem;

inline constexpr int kFolders = 100;
inline constexpr int kFilesPerFolder = 100;
inline constexpr int kDumpsPerFile = 10;

inline const char *const kWords[] = {"Fat",   "Warm", "Glass", "Dark",  "Bright", "Soft",  "Hollow",
                                     "Wide",  "Thin", "Deep",  "Sharp", "Round",  "Noisy", "Clean",
                                     "Dirty", "Slow", "Fast",  "Cold",  "Hot",    "Metal"};
inline const char *const kKindWords[] = {"Lead",  "Pad",  "Bass", "Bells", "Strings", "Organ",
                                         "Brass", "Keys", "Perc", "FX",    "Seq",     "Sweep"};

inline std::vector<uint8_t> DumpFor(int file, int k, std::mt19937 &random) {
    const bool bass = file % 2 == 1;
    std::vector<uint8_t> d(tw::DumpSize, 0);
    const uint8_t header[] = {0xF0, 0x00, 0x00,
                              0x1B, 0x02, static_cast<uint8_t>(bass ? 0x0E : 0x09),
                              0x00, 0x00, static_cast<uint8_t>(k)};
    std::memcpy(d.data(), header, sizeof header);
    for (int row = 0; row < tw::ParameterCount; ++row) {
        const auto &rec = tw::ParameterTable[static_cast<size_t>(row)];
        std::uniform_int_distribution<int> value(rec.Min, tw::RowMax(row, bass ? 1 : 0));
        tw::SetParameterValue(d, row, static_cast<int8_t>(value(random)));
    }
    const int n = file * kDumpsPerFile + k;
    tw::EncodePatchName(d, std::string(kWords[n % 20]) + " " + kKindWords[n / 20 % 12] + " " +
                               std::to_string(n));
    d.back() = 0xF7;
    return d;
}

inline void MakeTree(const fs::path &root) {
    std::mt19937 random(26);
    std::vector<uint8_t> previous;
    for (int file = 0; file < kFolders * kFilesPerFolder; ++file) {
        const fs::path folder = root / ("folder-" + std::to_string(file / kFilesPerFolder));
        fs::create_directories(folder);
        std::vector<uint8_t> bytes;
        if (file % 20 == 19) {
            // The file before it again, each dump under another name.
            bytes = previous;
            for (int k = 0; k < kDumpsPerFile; ++k) {
                std::vector<uint8_t> d(bytes.begin() + k * tw::DumpSize,
                                       bytes.begin() + (k + 1) * tw::DumpSize);
                tw::EncodePatchName(d, "Copy " + std::to_string(file) + "-" + std::to_string(k));
                std::copy(d.begin(), d.end(), bytes.begin() + k * tw::DumpSize);
            }
        } else {
            for (int k = 0; k < kDumpsPerFile; ++k) {
                const std::vector<uint8_t> d = DumpFor(file, k, random);
                bytes.insert(bytes.end(), d.begin(), d.end());
            }
        }
        std::ofstream out(folder / ("bank-" + std::to_string(file) + ".syx"), std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        previous = bytes;
    }
}

} // namespace collectiontree
