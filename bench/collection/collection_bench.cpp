// The collection over 100,000 patches, as years of a musician's downloads and banks make it:
// 10,000 .syx files of 10 dumps each (6.7 MB) under 100 folders, half of them Synth banks,
// half Bass II banks, every parameter drawn at random within its range; every 20th file
// holds the sounds of the file before it under other names.
//
//   Import        a fresh collection filled from the whole tree (one transaction a file)
//   FilterText    the keys of the patches whose name, alias, comment or tag holds a word
//   Similar       the 20 nearest of one patch
//   FirstRows     opening the collection, the keys of the whole list in name order and the
//                 first 50 rows: what the Library page shows first
//
// Each figure is the median of its repetitions (the _median row).
// Run: build/bin/collection_bench [benchmark options]

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "collection/collection.h"
#include "params/parameters.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kDumpsPerFile = 10;

const char *const kWords[] = {"Fat",   "Warm", "Glass", "Dark",  "Bright", "Soft",  "Hollow",
                              "Wide",  "Thin", "Deep",  "Sharp", "Round",  "Noisy", "Clean",
                              "Dirty", "Slow", "Fast",  "Cold",  "Hot",    "Metal"};
const char *const kKindWords[] = {"Lead",  "Pad",  "Bass", "Bells", "Strings", "Organ",
                                  "Brass", "Keys", "Perc", "FX",    "Seq",     "Sweep"};

std::vector<uint8_t> DumpFor(int file, int k, std::mt19937 &random) {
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

void MakeTree(const fs::path &root) {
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

fs::path Scratch() {
    return fs::temp_directory_path() / ("tw-collection-bench-" + std::to_string(::getpid()));
}

const fs::path &Tree() {
    static const fs::path root = [] {
        MakeTree(Scratch() / "tree");
        return Scratch() / "tree";
    }();
    return root;
}

void RemoveCollection(const fs::path &file) {
    for (const char *suffix : {"", "-wal", "-shm"})
        fs::remove(file.string() + suffix);
}

// The collection of the whole tree, made once for the reading benchmarks.
const fs::path &Filled() {
    static const fs::path file = [] {
        const fs::path f = Scratch() / "filled.sqlite";
        RemoveCollection(f);
        tw::CollectionOpen open = tw::Collection::Open(f);
        open.collection->Import({Tree()});
        return f;
    }();
    return file;
}

tw::Collection &FilledCollection() {
    static std::unique_ptr<tw::Collection> collection =
        std::move(tw::Collection::Open(Filled()).collection);
    return *collection;
}

void BM_Import(benchmark::State &state) {
    const fs::path file = Scratch() / "import.sqlite";
    Tree();
    tw::ImportReport report;
    for (auto _ : state) {
        state.PauseTiming();
        RemoveCollection(file);
        state.ResumeTiming();
        tw::CollectionOpen open = tw::Collection::Open(file);
        report = open.collection->Import({Tree()});
        if (!report.error.empty())
            state.SkipWithError(report.error.c_str());
    }
    state.counters["files"] = static_cast<double>(report.filesStored);
    state.counters["patches"] = static_cast<double>(report.patchesRead);
    state.counters["sounds"] = static_cast<double>(report.patchesAdded);
    RemoveCollection(file);
}
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

void BM_FilterText(benchmark::State &state, const char *text) {
    tw::Collection &collection = FilledCollection();
    tw::CollectionFilter filter;
    filter.text = text;
    size_t rows = 0;
    for (auto _ : state) {
        rows = collection.Find(filter).value.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(BM_FilterText, word, "glass")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_FilterText, nothing, "zzz")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK_CAPTURE(BM_FilterText, most, "e")->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_Similar(benchmark::State &state) {
    tw::Collection &collection = FilledCollection();
    const int64_t key = collection.Find({}).value.at(12345);
    size_t rows = 0;
    for (auto _ : state) {
        rows = collection.Similar(key, 20).value.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_Similar)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_FirstRows(benchmark::State &state) {
    const fs::path file = Filled();
    size_t total = 0;
    for (auto _ : state) {
        tw::CollectionOpen open = tw::Collection::Open(file);
        const std::vector<int64_t> keys = open.collection->Find({}).value;
        const std::vector<int64_t> first(keys.begin(), keys.begin() + 50);
        total = keys.size();
        benchmark::DoNotOptimize(open.collection->Patches(first).value.size());
    }
    state.counters["patches"] = static_cast<double>(total);
}
BENCHMARK(BM_FirstRows)->Unit(benchmark::kMillisecond)->Repetitions(5);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Scratch(), ec);
    return 0;
}
