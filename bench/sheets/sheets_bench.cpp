// A patch sheet of one patch (275 rows) and the bank list of 64 presets, made from the dumps
// and written in each format, in memory (the file write is the command line's, in
// sheets_bench.sh):
//
//   MakePatchSheet        the rows alone: values and value texts by page and section
//   SheetHtml, SheetCsv,  rows and writer: what "Export patch sheet" does before the write
//   SheetMarkdown
//   SheetPdf              rows and PDF while the program has its application object (the
//                         window)
//   SheetPdfOwnToolkit    rows and PDF with an application object made and ended for the call
//                         (the command line; the first call of a process also reads the fonts)
//   BankListPdf           the 64 presets on one page (with the application object)
//
// Each figure is the median of its repetitions (the _median row).
// Run: build/bin/sheets_bench [benchmark options]

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "params/parameters.h"
#include "sheetpdf/sheetpdf.h"
#include "sheets/sheetwriters.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace {

std::vector<uint8_t> Dump(unsigned seed) {
    std::vector<uint8_t> d(tw::DumpSize, 0);
    const uint8_t header[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x00, 0x00};
    std::copy(std::begin(header), std::end(header), d.begin());
    std::mt19937 random(seed);
    for (int row = 0; row < tw::ParameterCount; ++row) {
        const tw::TParameterRec &rec = tw::ParameterTable[row];
        const int value =
            random() % 3 ? std::uniform_int_distribution<int>(rec.Min, rec.Max)(random) : 0;
        tw::SetParameterValue(d, row, static_cast<int8_t>(value));
    }
    tw::EncodePatchName(d, "Bench Lead " + std::to_string(seed));
    d.back() = 0xF7;
    return d;
}

tw::PatchSheet Sheet(const std::vector<uint8_t> &dump) {
    return tw::MakePatchSheet(dump, 0, {"Bench Lead", "bench/lead.syx"}, "2024-05-01");
}

// The window's application object for the benchmarks that run beside one.
struct Toolkit {
    int argc = 3;
    char name[16] = "sheets_bench", option[16] = "-platform", platform[16] = "offscreen";
    char *argv[4] = {name, option, platform, nullptr};
    QGuiApplication app{argc, argv};
};

void MakePatchSheet(benchmark::State &state) {
    const auto dump = Dump(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(Sheet(dump));
}

template <std::string (*Write)(const tw::PatchSheet &)> void Text(benchmark::State &state) {
    const auto dump = Dump(2);
    for (auto _ : state)
        benchmark::DoNotOptimize(Write(Sheet(dump)));
}

void SheetPdf(benchmark::State &state) {
    Toolkit toolkit;
    const auto dump = Dump(3);
    for (auto _ : state)
        benchmark::DoNotOptimize(tw::PatchSheetPdf(Sheet(dump), tw::PaperSize::A4));
}

void SheetPdfOwnToolkit(benchmark::State &state) {
    const auto dump = Dump(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(tw::PatchSheetPdf(Sheet(dump), tw::PaperSize::A4));
}

void BankListPdf(benchmark::State &state) {
    Toolkit toolkit;
    std::vector<std::vector<uint8_t>> dumps;
    for (unsigned i = 0; i < 64; ++i)
        dumps.push_back(Dump(i));
    for (auto _ : state)
        benchmark::DoNotOptimize(tw::BankListPdf(
            tw::MakeBankList(dumps, 0, "bench/bank.syx", "2024-05-01"), tw::PaperSize::A4));
}

} // namespace

BENCHMARK(MakePatchSheet)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Text<tw::PatchSheetHtml>)
    ->Name("SheetHtml")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(Text<tw::PatchSheetCsv>)->Name("SheetCsv")->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(Text<tw::PatchSheetMarkdown>)
    ->Name("SheetMarkdown")
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);
BENCHMARK(SheetPdf)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(SheetPdfOwnToolkit)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BankListPdf)->Unit(benchmark::kMillisecond)->Repetitions(5);

BENCHMARK_MAIN();
