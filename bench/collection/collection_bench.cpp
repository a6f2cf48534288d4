// The collection over 100,000 patches, the tree of collectiontree.h.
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

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "collection/collection.h"
#include "collectiontree.h"

namespace {

namespace fs = std::filesystem;

fs::path Scratch() {
    return fs::temp_directory_path() / ("tw-collection-bench-" + std::to_string(::getpid()));
}

const fs::path &Tree() {
    static const fs::path root = [] {
        collectiontree::MakeTree(Scratch() / "tree");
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
