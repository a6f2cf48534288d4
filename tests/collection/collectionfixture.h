#pragma once
// What the collection tests share: a fresh folder per test with a collection file in it,
// dumps made from the parameter table, and files written from them.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "collection/collection.h"
#include "files/filewrite.h"
#include "params/parameters.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace twtest {

namespace fs = std::filesystem;

constexpr uint8_t kSynth = 0x09;
constexpr uint8_t kBass = 0x0E;

// A dump of the model byte for patch pp on channel cc: every parameter row holds
// (row * seed) within its range, the name area the name.
inline std::vector<uint8_t> MakeDump(uint8_t model, int seed, const std::string &name = {},
                                     uint8_t patch = 0, uint8_t channel = 0) {
    std::vector<uint8_t> d(tw::DumpSize, 0);
    const uint8_t header[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, model, channel, 0x00, patch};
    std::copy(std::begin(header), std::end(header), d.begin());
    for (int row = 0; row < tw::ParameterCount; ++row) {
        const auto &rec = tw::ParameterTable[static_cast<size_t>(row)];
        const int span = rec.Max - rec.Min + 1;
        tw::SetParameterValue(d, row, static_cast<int8_t>(rec.Min + (row * seed) % span));
    }
    tw::EncodePatchName(d, name);
    d.back() = 0xF7;
    return d;
}

inline std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline std::vector<uint8_t> ReadBytes(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class CollectionTest : public ::testing::Test {
  protected:
    CollectionTest() {
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() /
                  ("tw-collection-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "collection.sqlite";
    }
    ~CollectionTest() override {
        collection_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    // The name in UTF-8, as the program's paths are.
    fs::path Path(const std::string &name) const {
        return folder_ / fs::path(std::u8string(name.begin(), name.end()));
    }

    fs::path Write(const std::string &name, const std::vector<uint8_t> &bytes) {
        const fs::path path = Path(name);
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // The collection of the test, opened once; the test fails at once when it is refused.
    tw::Collection &Db() {
        if (!collection_) {
            tw::CollectionOpenOptions options;
            options.clock = [] { return tw::LocalDateTime{2024, 3, 9, 20, 15, 0}; };
            tw::CollectionOpen open = tw::Collection::Open(file_, options);
            EXPECT_EQ(open.error, "");
            collection_ = std::move(open.collection);
        }
        return *collection_;
    }
    void Close() { collection_.reset(); }

    tw::ImportReport Import(std::vector<fs::path> paths) {
        tw::ImportReport report = Db().Import(paths);
        EXPECT_EQ(report.error, "");
        return report;
    }

    std::vector<int64_t> Keys(const tw::CollectionFilter &filter = {}) {
        auto found = Db().Find(filter);
        EXPECT_EQ(found.error, "");
        return found.value;
    }

    std::vector<tw::CollectionPatch> All(const tw::CollectionFilter &filter = {}) {
        auto patches = Db().Patches(Keys(filter));
        EXPECT_EQ(patches.error, "");
        return patches.value;
    }

    // The names of the patches the filter keeps, in its order.
    std::vector<std::string> Names(const tw::CollectionFilter &filter = {}) {
        std::vector<std::string> names;
        for (const tw::CollectionPatch &p : All(filter))
            names.push_back(p.name);
        return names;
    }

    tw::CollectionPatch Only() {
        std::vector<tw::CollectionPatch> all = All();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? tw::CollectionPatch{} : all.front();
    }

    fs::path folder_;
    fs::path file_;
    std::unique_ptr<tw::Collection> collection_;
};

} // namespace twtest
