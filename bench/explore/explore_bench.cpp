// Exploring sounds live: the morph pad and the audition of a hill-climbing candidate, from a
// new position or candidate to the parameter changes at the module.
//
//   BM_MorphMoveToPort       one move of the pad's point between four corner patches: the
//                            weights, the blend, the sender, and the first messages through
//                            TMidiOutput into the in-memory port until its peer has them
//                            ("max_us" the slowest move). The cable is free at each move.
//   BM_MorphMoveToBytes      the same move to the bytes of its messages, without the port.
//   BM_PadSweep/C/S          a fast sweep of the pad for 5 s on a simulated clock: a mouse
//                            move every 4 ms along a path that crosses the pad about twice a
//                            second (S 0: to an abrupt stop at full speed; S 1: slowing evenly
//                            to a stop over the last 0.3 s), the window's timer firing 0-2 ms
//                            after the time the
//                            sender names. Every message handed to the port goes through a
//                            model of the cable (13 bytes x 320 us, one after the other) and
//                            into the virtual module. "max_waiting_ms": the most time of
//                            messages ever in the port's hands, not yet through the cable;
//                            "flush_ms": from the hand stopping until the last message of the
//                            last position is through; "left_at_stop": the parameters whose
//                            value still waited when the hand stopped. C 0: corners that are
//                            one sound with a different filter, filter envelope, amplitude
//                            envelope or LFO section each; C 1: four unrelated ROM patches.
//                            The module's edit buffer is checked against the last blend.
//   BM_AuditionCandidate     a candidate differing in 40 parameters from the edit buffer, on
//                            the real clock: the sender paced by sleeping until the time it
//                            names (the window's timer), the port's peer a cable thread at
//                            31250 bit/s into the virtual module. The time is from the press
//                            until the module has taken the last message; "over_wire_ms" that
//                            less the 40 messages' own wire time (166.4 ms);
//                            "handed_over_wire_ms" the same for a cable computed from the
//                            times the sender handed each message to the port (what the
//                            sender's pacing alone costs); "messages" what reached the module.
//
// Run: build/bin/explore_bench (about 10 s).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "../cable.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "params/sections.h"
#include "synth/blend.h"
#include "synth/parametersender.h"
#include "synth/sounddesign.h"
#include "synth/sysex.h"

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

// The editor's patch and three variations: each corner another section of the same sound
// mutated (the first the editor's own with its filter moved), or four unrelated ROM patches.
std::vector<std::vector<uint8_t>> Corners(bool unrelated) {
    std::vector<std::vector<uint8_t>> corners;
    if (unrelated) {
        for (int patch : {70, 101, 150, 222})
            corners.push_back(tw::GeneratedPatch(0, patch));
        return corners;
    }
    const std::vector<uint8_t> sound = tw::GeneratedPatch(0, 90);
    const int sections[] = {1, 2, 4, 7}; // filter 1, its envelope, amplitude envelope 1, LFO 1
    for (int c = 0; c < 4; ++c) {
        tw::TParameterLocks others;
        for (int s = 0; s < tw::SectionCount; ++s)
            others.SetLocked(tw::SectionParameterNumbers(s), s != sections[c]);
        corners.push_back(tw::MutateSound(sound, 60, 11 + c, 0, others).dump);
    }
    return corners;
}

std::vector<uint8_t> Blend(const std::vector<std::vector<uint8_t>> &corners, double x, double y) {
    const auto w = tw::PadWeights(x, y);
    return tw::BlendSounds(
        corners[0],
        {{&corners[0], w[0]}, {&corners[1], w[1]}, {&corners[2], w[2]}, {&corners[3], w[3]}}, 0);
}

void BM_MorphMoveToPort(benchmark::State &state) {
    const auto corners = Corners(true);
    auto service = std::make_shared<tw::InMemoryMidiService>();
    const int port = service->AddOutputPort("Module");
    std::atomic<size_t> bytes{0};
    service->SetOutputPeer(port, [&](const std::vector<uint8_t> &m) { bytes += m.size(); });
    tw::TMidiOutput output(service);
    output.OpenPort(port);
    // Simulated time, a second on at each move, so that the cable is free when the hand moves.
    Clock::time_point now{};
    tw::TParameterSender sender([&](const std::string &text) { output.SendSysExText(port, text); },
                                [&] { return now; });
    sender.Reset(corners[0], 0, "0209", 0);
    double slowest = 0;
    int move = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        now += std::chrono::seconds(1);
        const double t = ++move % 2 == 0 ? 0.2 : 0.8;
        sender.MoveTo(Blend(corners, t, 1 - t));
        service->WaitIdle();
        slowest = std::max(slowest,
                           std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    service->SetOutputPeer(port, nullptr);
    state.counters["bytes_per_move"] = static_cast<double>(bytes) / static_cast<double>(move);
    state.counters["max_us"] = slowest;
}
BENCHMARK(BM_MorphMoveToPort)->Unit(benchmark::kMicrosecond)->Repetitions(3);

// The same move without the port: what the program itself does, the port's thread aside.
void BM_MorphMoveToBytes(benchmark::State &state) {
    const auto corners = Corners(true);
    Clock::time_point now{};
    std::vector<uint8_t> bytes;
    tw::TParameterSender sender(
        [&](const std::string &text) { tw::SysExTextToStream(text, bytes); }, [&] { return now; });
    sender.Reset(corners[0], 0, "0209", 0);
    int move = 0;
    for (auto _ : state) {
        now += std::chrono::seconds(1);
        const double t = ++move % 2 == 0 ? 0.2 : 0.8;
        sender.MoveTo(Blend(corners, t, 1 - t));
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_MorphMoveToBytes)->Unit(benchmark::kMicrosecond)->Repetitions(3);

void BM_PadSweep(benchmark::State &state) {
    const auto corners = Corners(state.range(0) == 1);
    const bool slowing = state.range(1) == 1;
    for (auto _ : state) {
        tw::VirtualModule module({}, [](const std::vector<uint8_t> &) {});
        // The edit buffer holds the editor's patch: stored as preset 0 and selected.
        std::vector<uint8_t> shown = corners[0];
        shown[tw::PatchNumberOffset] = 0;
        module.Process(shown);
        module.Process({0xB0, 0x00, 0x00});
        module.Process({0xB0, 0x20, 0x00});
        module.Process({0xC0, 0x00});

        const Clock::time_point start{};
        Clock::time_point now = start;
        Clock::time_point wireFree = start;
        Clock::duration mostWaiting{};
        size_t messages = 0;
        tw::TParameterSender sender(
            [&](const std::string &text) {
                std::vector<uint8_t> m;
                tw::SysExTextToStream(text, m);
                wireFree = std::max(wireFree, now) + tw::kCableByteTime * m.size();
                mostWaiting = std::max(mostWaiting, wireFree - now);
                module.Process(m);
                ++messages;
            },
            [&] { return now; });
        sender.Reset(shown, 0, "0209", 0);

        // The window's timer, due when the sender says, fires 0-2 ms late.
        uint32_t jitter = 12345;
        auto runTimerUntil = [&](Clock::time_point until) {
            while (auto due = sender.NextSendTime()) {
                jitter = jitter * 1103515245u + 12345u;
                const auto at = std::max(now, *due + std::chrono::microseconds(jitter % 2001));
                if (at > until)
                    break;
                now = at;
                sender.Pump();
            }
            now = until;
        };

        std::vector<uint8_t> last;
        constexpr int kMoves = 5000 / 4;
        constexpr double kSweep = 5.0, kSlowing = 0.3;
        for (int i = 0; i <= kMoves; ++i) {
            runTimerUntil(start + std::chrono::milliseconds(4 * i));
            // The time along the path: at full speed, or over the last 0.3 s at a speed that
            // falls evenly to nought.
            double s = i * 0.004;
            if (slowing && s > kSweep - kSlowing) {
                const double u = (s - (kSweep - kSlowing)) / kSlowing;
                s = kSweep - kSlowing + kSlowing * (u - u * u / 2);
            }
            // Across the pad and back about twice a second on each axis, never in step.
            const double x = 0.5 + 0.5 * std::sin(2 * M_PI * 1.9 * s);
            const double y = 0.5 + 0.5 * std::sin(2 * M_PI * 1.3 * s + 1);
            last = Blend(corners, x, y);
            sender.MoveTo(last);
        }
        const Clock::time_point stop = now;
        const size_t leftAtStop = sender.Waiting();
        runTimerUntil(Clock::time_point::max());

        if (!tw::CompareSounds(module.EditBufferDump(), last, 0).empty())
            state.SkipWithError("the module does not hold the last position");
        state.counters["max_waiting_ms"] = Ms(mostWaiting).count();
        state.counters["flush_ms"] = Ms(wireFree - stop).count();
        state.counters["left_at_stop"] = static_cast<double>(leftAtStop);
        state.counters["messages"] = static_cast<double>(messages);
        state.counters["corner_params"] =
            static_cast<double>(tw::CompareSounds(corners[0], corners[3], 0).size());
    }
}
BENCHMARK(BM_PadSweep)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_AuditionCandidate(benchmark::State &state) {
    auto service = std::make_shared<tw::InMemoryMidiService>();
    const int port = service->AddOutputPort("Module on a cable");
    tw::VirtualModule module({}, [](const std::vector<uint8_t> &) {});
    std::mutex lock;
    std::condition_variable arrived;
    size_t received = 0;
    module.SetObserver([&](const std::vector<uint8_t> &) {
        std::lock_guard<std::mutex> g(lock);
        ++received;
        arrived.notify_all();
    });
    Cable cable([&](const std::vector<uint8_t> &m) { module.Receive(m.data(), m.size()); });
    service->SetOutputPeer(port, [&](const std::vector<uint8_t> &m) { cable.Send(m); });
    tw::TMidiOutput output(service);
    output.OpenPort(port);

    // The edit buffer and a candidate 40 parameters away; the presses go back and forth.
    const std::vector<uint8_t> editBuffer = module.EditBufferDump();
    std::vector<uint8_t> candidate = editBuffer;
    for (int row = 0, moved = 0; moved < 40; row += 6) {
        if (tw::IsReservedRow(row))
            continue;
        const int v = *tw::SliderValueInDump(candidate, row, 0);
        tw::SetSliderValueInDump(candidate, row, v < tw::RowMax(row, 0) ? v + 1 : v - 1);
        ++moved;
    }
    // The cable as the hand-overs alone would make it, without the cable thread's wakes.
    Clock::time_point handedFree;
    tw::TParameterSender sender([&](const std::string &text) {
        output.SendSysExText(port, text);
        handedFree = std::max(handedFree, Clock::now()) + 13 * tw::kCableByteTime;
    });
    sender.Reset(editBuffer, 0, "0209", 0);

    constexpr double kWireMs = 40 * 13 * 0.32;
    double over = 0, handedOver = 0;
    size_t messages = 0;
    int presses = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> &sound = presses % 2 == 0 ? candidate : editBuffer;
        {
            std::lock_guard<std::mutex> g(lock);
            received = 0;
        }
        const auto start = Clock::now();
        handedFree = start;
        sender.MoveTo(sound);
        while (auto due = sender.NextSendTime()) {
            std::this_thread::sleep_until(*due);
            sender.Pump();
        }
        std::unique_lock<std::mutex> g(lock);
        arrived.wait_for(g, std::chrono::seconds(5), [&] { return received >= 40; });
        const double ms = Ms(Clock::now() - start).count();
        g.unlock();
        module.WaitIdle();
        // Anything more than the 40 would have come by now: the cable is idle.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        messages = received;
        if (messages != 40 || !tw::CompareSounds(module.EditBufferDump(), sound, 0).empty()) {
            state.SkipWithError("the module did not get exactly the candidate's 40 changes");
            break;
        }
        state.SetIterationTime(ms / 1000);
        over += ms - kWireMs;
        handedOver += Ms(handedFree - start).count() - kWireMs;
        ++presses;
    }
    service->SetOutputPeer(port, nullptr);
    state.counters["over_wire_ms"] = presses ? over / presses : 0;
    state.counters["handed_over_wire_ms"] = presses ? handedOver / presses : 0;
    state.counters["messages"] = static_cast<double>(messages);
}
BENCHMARK(BM_AuditionCandidate)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
