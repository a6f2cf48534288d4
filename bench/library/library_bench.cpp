// The library index over a tree of 10,000 one-dump files under 100 folders (6.7 MB), as a
// collection of years of downloads looks: IndexLibrary on the whole tree, RefreshLibrary
// when nothing changed, and the duplicate groups and a filter over the finished index.
//
// Run: build/bin/library_bench [benchmark options]
//      build/bin/library_bench --make-tree DIR   (only writes the tree, for library_bench.sh)
//      build/bin/library_bench --evict DIR       (drops the files' pages from the page cache)

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "files/library.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

// Patch i: Synth or Bass II by turns, its own parameter bytes and name; every 50th is a copy
// of the patch before it on another channel, so that there are duplicates to find.
std::vector<uint8_t> DumpFor(int i) {
    const int sound = i % 50 == 49 ? i - 1 : i;
    std::vector<uint8_t> d(tw::DumpSize, 0);
    const uint8_t header[] = {0xF0,
                              0x00,
                              0x00,
                              0x1B,
                              0x02,
                              static_cast<uint8_t>(sound % 2 ? 0x0E : 0x09),
                              static_cast<uint8_t>(i % 16),
                              0x00,
                              static_cast<uint8_t>(i % 64)};
    std::memcpy(d.data(), header, sizeof header);
    for (size_t b = 9; b < 557; ++b)
        d[b] = static_cast<uint8_t>((sound * 31 + b * 7) & 0x0F);
    tw::EncodePatchName(d, "Patch " + std::to_string(sound));
    d.back() = 0xF7;
    return d;
}

void MakeTree(const fs::path &root) {
    for (int f = 0; f < kFolders; ++f) {
        const fs::path folder = root / ("folder-" + std::to_string(f));
        fs::create_directories(folder);
        for (int k = 0; k < kFilesPerFolder; ++k) {
            const int i = f * kFilesPerFolder + k;
            const std::vector<uint8_t> d = DumpFor(i);
            std::ofstream out(folder / ("patch-" + std::to_string(i) + ".syx"), std::ios::binary);
            out.write(reinterpret_cast<const char *>(d.data()),
                      static_cast<std::streamsize>(d.size()));
        }
    }
}

// Without root the page cache cannot be dropped whole; this drops the files' own pages (the
// folders' entries stay cached).
void Evict(const fs::path &root) {
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        const int fd = ::open(e.path().c_str(), O_RDONLY);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

fs::path TreeFolder() {
    return fs::temp_directory_path() / ("tw-library-bench-" + std::to_string(::getpid()));
}

// Made on first use, removed at the end of main.
const fs::path &Tree() {
    static const fs::path root = [] {
        fs::remove_all(TreeFolder());
        MakeTree(TreeFolder());
        return TreeFolder();
    }();
    return root;
}

void BM_IndexLibrary(benchmark::State &state) {
    size_t patches = 0;
    for (auto _ : state) {
        const tw::LibraryScan scan = tw::IndexLibrary(Tree());
        patches = scan.index.files.size();
        benchmark::DoNotOptimize(patches);
    }
    state.counters["files"] = static_cast<double>(patches);
}
BENCHMARK(BM_IndexLibrary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RefreshUnchanged(benchmark::State &state) {
    const tw::LibraryIndex index = tw::IndexLibrary(Tree()).index;
    for (auto _ : state) {
        const tw::LibraryScan scan = tw::RefreshLibrary(index);
        benchmark::DoNotOptimize(scan.filesRead);
    }
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DuplicateGroups(benchmark::State &state) {
    const tw::LibraryIndex index = tw::IndexLibrary(Tree()).index;
    size_t groups = 0;
    for (auto _ : state) {
        groups = tw::DuplicateGroups(index).size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(BM_DuplicateGroups)->Unit(benchmark::kMillisecond);

// What the window does on each key in the filter box.
void BM_FilterByText(benchmark::State &state) {
    const tw::LibraryIndex index = tw::IndexLibrary(Tree()).index;
    tw::LibraryFilter filter;
    filter.text = "patch 12";
    size_t rows = 0;
    for (auto _ : state) {
        rows = tw::FilterLibrary(index, filter).size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_FilterByText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-tree") == 0) {
        MakeTree(argv[2]);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--evict") == 0) {
        Evict(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(TreeFolder(), ec);
    return 0;
}
