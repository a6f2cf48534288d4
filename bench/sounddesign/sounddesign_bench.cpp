// Speed of the sound-design tools in the plain layers (no window, no port):
// - compare of two patches that differ in 20 parameters: the changes found, the messages
//   that play the stored sound and those that bring the edited one back, turned into bytes;
//   the counters give the messages of one direction and their time on a MIDI cable
//   (messages x 13 bytes x 10 bits / 31250 bit/s);
// - one undo step of one slider, from the history to the 13 bytes of its message (the
//   slider and the port of the window are not part of it).
//
// Run: build/bin/sounddesign_bench

#include <benchmark/benchmark.h>

#include "emulator/virtualmodule.h"
#include "midi/mididevices.h"
#include "params/parameters.h"
#include "synth/edithistory.h"
#include "synth/sounddesign.h"

namespace {

constexpr double kCableBitsPerSecond = 31250.0;
constexpr double kBitsPerByte = 10.0;

size_t BytesOf(const std::vector<std::string> &texts) {
    size_t bytes = 0;
    std::vector<uint8_t> message;
    for (const std::string &text : texts) {
        tw::SysExTextToStream(text, message);
        bytes += message.size();
    }
    return bytes;
}

// The stored patch and an edited sound with 20 parameters moved, spread over the patch.
struct TwoSounds {
    std::vector<uint8_t> stored = tw::GeneratedPatch(0, 7);
    std::vector<uint8_t> edited = stored;
    TwoSounds() {
        int moved = 0;
        for (int row = 0; row < tw::ParameterCount && moved < 20; row += 13) {
            if (tw::IsReservedRow(row))
                continue;
            const int value = *tw::SliderValueInDump(stored, row, 0);
            const int other = value == tw::ParameterTable[row].Min ? value + 1 : value - 1;
            tw::SetSliderValueInDump(edited, row, other);
            ++moved;
        }
    }
};

void BM_CompareTwentyParameters(benchmark::State &state) {
    const TwoSounds sounds;
    size_t messages = 0, bytes = 0;
    for (auto _ : state) {
        const auto changes = tw::CompareSounds(sounds.edited, sounds.stored, 0);
        const auto toStored = tw::ParameterChangeTexts(changes, tw::ChangeSide::New, "0209", 0);
        const auto back = tw::ParameterChangeTexts(changes, tw::ChangeSide::Old, "0209", 0);
        bytes = BytesOf(toStored);
        messages = toStored.size();
        benchmark::DoNotOptimize(BytesOf(back));
    }
    if (messages != 20 || bytes != 20 * 13)
        state.SkipWithError("not 20 messages of 13 bytes");
    state.counters["messages"] = static_cast<double>(messages);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["wire_ms"] =
        static_cast<double>(bytes) * kBitsPerByte / kCableBitsPerSecond * 1e3;
    state.SetLabel("both directions built, one direction counted");
}
BENCHMARK(BM_CompareTwentyParameters)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_UndoOneStepToBytes(benchmark::State &state) {
    tw::TEditHistory history;
    history.RecordChange({1, 0, -24});
    std::vector<uint8_t> message;
    for (auto _ : state) {
        const auto step = history.Undo();
        for (const std::string &text :
             tw::ParameterChangeTexts(step->changes, tw::ChangeSide::Old, "0209", 0))
            tw::SysExTextToStream(text, message);
        benchmark::DoNotOptimize(message.data());
        history.Redo(); // the step back in place for the next round
    }
    if (message.size() != 13)
        state.SkipWithError("not one message of 13 bytes");
    state.counters["bytes"] = static_cast<double>(message.size());
    state.SetLabel("undo + message text + bytes; redo to repeat");
}
BENCHMARK(BM_UndoOneStepToBytes)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
