#pragma once
// What the command-line tests share: a fresh folder per test, patch dumps built with the synth
// and parameter helpers, and one in-process run of the command line.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/cli.h"
#include "params/parameters.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace twtest {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
  protected:
    CliTest() {
        static std::atomic<int> counter{0};
        folder_ = fs::temp_directory_path() /
                  ("tw-cli-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        context_.workingFolder = folder_;
        context_.clock = [] { return tw::LocalDateTime{2021, 1, 17, 14, 5, 9}; };
    }
    ~CliTest() override {
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }

    struct Result {
        int status;
        std::string out;
        std::string err;
    };

    Result Run(const std::vector<std::string> &args) {
        std::ostringstream out, err;
        const int status = tw::cli::RunCli(args, out, err, context_);
        return {status, out.str(), err.str()};
    }

    // A dump of the model byte (09 Synth, 0E Bass II) for patch pp on channel cc; every
    // parameter row holds (row * seed) within its range, and the name area the name.
    static std::vector<uint8_t> MakeDump(uint8_t model, uint8_t patch, const std::string &name = {},
                                         int seed = 1, uint8_t channel = 0) {
        std::vector<uint8_t> d(tw::DumpSize, 0);
        const uint8_t header[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, model, channel, 0x00, patch};
        std::copy(std::begin(header), std::end(header), d.begin());
        for (int row = 0; row < tw::ParameterCount; ++row) {
            const auto &rec = tw::ParameterTable[row];
            const int span = rec.Max - rec.Min + 1;
            tw::SetParameterValue(d, row, static_cast<int8_t>(rec.Min + (row * seed) % span));
        }
        tw::EncodePatchName(d, name);
        d.back() = 0xF7;
        return d;
    }

    // The name in UTF-8, as the program's paths are.
    fs::path Path(const std::string &name) const {
        return folder_ / fs::path(std::u8string(name.begin(), name.end()));
    }

    void Write(const std::string &name, const std::vector<uint8_t> &bytes) {
        fs::create_directories(Path(name).parent_path());
        std::ofstream f(Path(name), std::ios::binary);
        f.write(reinterpret_cast<const char *>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<uint8_t> Read(const std::string &name) const { return ReadPath(Path(name)); }
    static std::vector<uint8_t> ReadPath(const fs::path &path) {
        std::ifstream f(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }

    static std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> all;
        for (const auto &p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    }

    // Every entry of the test folder, recursively, as relative paths.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(folder_))
            names.push_back(fs::relative(e.path(), folder_).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // An error: status 2, nothing on the output stream, one line on the error stream that
    // holds `text`.
    static void ExpectError(const Result &r, const std::string &text) {
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }

    fs::path folder_;
    tw::cli::CliContext context_;
};

} // namespace twtest
