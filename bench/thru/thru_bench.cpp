// What MIDI thru's check adds to each message a keyboard plays: TMidiThru::Receive and the
// pair test for every output, as the MIDI thread runs them before it sends.
//
// The record of the last second holds as many messages as pass through thru in a second:
// the argument is that rate (the ring holds 2048 at most, the slowest case). The clock is
// stepped so that the record stays that full; the last case reads the steady clock itself.
//
// Run: build/bin/thru_bench

#include <benchmark/benchmark.h>

#include <chrono>

#include "synth/midithru.h"

namespace {

constexpr int kOutputs = 4;

void Check(benchmark::State &state, tw::TMidiThru &thru, int &note) {
    const tw::TMidiThru::Decision d = thru.Receive(2, 0x90, static_cast<uint8_t>(note), 100, 0);
    int outputs = 0;
    for (int o = 0; o < kOutputs; ++o)
        outputs += d.Forward && thru.SendsTo(2, o) ? 1 : 0;
    benchmark::DoNotOptimize(outputs);
    note = (note + 1) & 0x7F;
    (void)state;
}

void BM_ThruCheck(benchmark::State &state) {
    const auto perSecond = state.range(0);
    std::chrono::steady_clock::time_point now{};
    const auto step =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::seconds(1)) /
        perSecond;
    tw::TMidiThru thru([&] { return now; });
    thru.SetPorts({"Module", "Midi Through:Midi Through Port-0 14:0", "Keyboard"},
                  {"Module", "Midi Through:Midi Through Port-0 14:0", "Interface Out", "Synth"});
    int note = 0;
    for (auto _ : state) {
        Check(state, thru, note);
        now += step;
    }
}
BENCHMARK(BM_ThruCheck)->Arg(100)->Arg(1000)->Arg(2048);

void BM_ThruCheckSteadyClock(benchmark::State &state) {
    tw::TMidiThru thru;
    thru.SetPorts({"Module", "Midi Through:Midi Through Port-0 14:0", "Keyboard"},
                  {"Module", "Midi Through:Midi Through Port-0 14:0", "Interface Out", "Synth"});
    int note = 0;
    // Every message within the second: the record is full, every check reads all of it.
    for (auto _ : state)
        Check(state, thru, note);
}
BENCHMARK(BM_ThruCheckSteadyClock);

} // namespace

BENCHMARK_MAIN();
