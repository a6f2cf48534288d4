// Time from SendSysExText of a single dump request to the input handler's receipt of the
// whole 670-byte dump, without cable speed: on the in-memory ports with the module inside
// the process, and over JACK with tonewright-module on the other side.
//
// Every round trip is timed by itself; the counters give the median and the 90th percentile
// of all of them (manual time makes the reported time per iteration their mean).
//
// Run: bench/midi (JACK case: source scripts/jack.sh && jack_start first).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "emulator/moduleprocess.h"
#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "midi/rtmidiservice.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct Receipt {
    std::mutex lock;
    std::condition_variable cv;
    size_t count = 0;
    size_t lastSize = 0;
    void Attach(tw::TMidiInput &in) {
        in.SetOnSysExMessage([this](int, tw::MemoryStream &s) {
            std::lock_guard<std::mutex> g(lock);
            lastSize = s.Size();
            ++count;
            cv.notify_all();
        });
    }
    bool WaitFor(size_t n) {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, std::chrono::seconds(1), [&] { return count >= n; });
    }
};

void Report(benchmark::State &state, std::vector<double> &micros) {
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p90_us"] = micros[micros.size() * 9 / 10];
    state.counters["samples"] = static_cast<double>(micros.size());
}

void RoundTrips(benchmark::State &state, tw::TMidiInput &in, tw::TMidiOutput &out, int inPort,
                int outPort) {
    Receipt receipt;
    receipt.Attach(in);
    in.OpenPort(inPort);
    out.OpenPort(outPort);
    std::vector<double> micros;
    size_t expected = 0;
    int lost = 0;
    for (auto _ : state) {
        auto start = clock_type::now();
        out.SendSysExText(outPort, "F000001B0209000105F7");
        ++expected;
        if (!receipt.WaitFor(expected)) {
            // Lost on the way (the JACK dummy server misses cycles on a busy machine): counted,
            // left out of the times.
            ++lost;
            std::lock_guard<std::mutex> g(receipt.lock);
            expected = receipt.count;
            state.SetIterationTime(0);
            continue;
        }
        if (receipt.lastSize != 670) {
            state.SkipWithError("an answer was not a whole dump");
            break;
        }
        std::chrono::duration<double> took = clock_type::now() - start;
        state.SetIterationTime(took.count());
        micros.push_back(took.count() * 1e6);
    }
    state.counters["lost"] = lost;
    in.SetOnSysExMessage(nullptr);
    in.CloseAllPorts();
    out.CloseAllPorts();
    Report(state, micros);
}

void BM_DumpRoundTrip_InMemory(benchmark::State &state) {
    auto svc = std::make_shared<tw::InMemoryMidiService>();
    tw::AttachedVirtualModule module(svc, {});
    tw::TMidiInput in(svc);
    tw::TMidiOutput out(svc);
    RoundTrips(state, in, out, module.InputIndex(), module.OutputIndex());
}
BENCHMARK(BM_DumpRoundTrip_InMemory)
    ->UseManualTime()
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond);

void BM_DumpRoundTrip_Jack(benchmark::State &state) {
    if (!tw::RtMidiService("jack").Started()) {
        state.SkipWithError("no JACK server (source scripts/jack.sh && jack_start)");
        for (auto _ : state) {
        }
        return;
    }
    tw::testing::ModuleProcess module;
    std::string name = "twbench-" + std::to_string(getpid());
    module.Start({"--midi-api", "jack", "--port-name", name});
    std::shared_ptr<tw::RtMidiService> svc;
    int inPort = -1, outPort = -1;
    for (int attempt = 0; attempt < 200 && (inPort < 0 || outPort < 0); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        svc = std::make_shared<tw::RtMidiService>("jack");
        auto find = [&](const std::vector<std::string> &names) {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i].find(name) != std::string::npos)
                    return static_cast<int>(i);
            return -1;
        };
        inPort = find(svc->InputNames());
        outPort = find(svc->OutputNames());
    }
    if (inPort < 0 || outPort < 0) {
        state.SkipWithError("tonewright-module's ports did not appear");
        for (auto _ : state) {
        }
        return;
    }
    tw::TMidiInput in(svc);
    tw::TMidiOutput out(svc);
    RoundTrips(state, in, out, inPort, outPort);
    module.Stop();
}
BENCHMARK(BM_DumpRoundTrip_Jack)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
