// What reading back a write, and fetching a backup before it, cost at MIDI cable speed, and
// how good the progress estimate of a download is. Against the virtual module on in-memory
// ports, with a cable both ways: the module sends at 31250 bit/s (its cable-speed option), and
// what the program sends reaches the module at that speed too (a thread here), so a dump needs
// 214.4 ms to arrive, as it does on a real cable.
//
//   BM_WriteAtCableSpeed/0   the dump, then the request for the preset, until the answer:
//                            "added_ms" is that time less the dump's own 214.4 ms, the time
//                            the read-back adds to the write.
//   BM_WriteAtCableSpeed/1   the same after a fetch of the preset before the write (the
//                            backup), as tonewright-cli send does and the window will.
//   BM_WriteAtCableSpeed/2   the fetch's request, the dump and the read-back's request one
//                            after the other without waiting for the fetch's answer: the
//                            module answers the first request while the dump is on its way in.
//                            For comparison only; nothing sends this way (the dump would go
//                            out before the backup is safe, and whether the hardware takes a
//                            dump in while it sends one is not known).
//   BM_CliSend/0, /1, /2     tonewright-cli send as a whole: --no-verify, the default
//                            (fetch before, read-back after), and --backup DIR. All three wait
//                            100 ms after opening the ports; --no-verify then waits 250 ms after
//                            the send instead of an answer.
//   BM_DownloadProgress      the 64 RAM dumps: at dump 8, 32 and 56 the end that
//                            TTransferProgress predicts against the end that came
//                            ("err8_ms" ...: predicted minus real, negative when too early).
//
// Run: build/bin/readback_bench (about 90 s).

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "cli/cli.h"
#include "emulator/virtualmodule.h"
#include "files/filewrite.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "synth/readback.h"
#include "synth/sysex.h"
#include "synth/transferprogress.h"

#include "../cablerig.h"

namespace {

using std::chrono::duration;
constexpr double kDumpMs = 214.4;

// The dumps that arrive on the program's input, with their time of arrival.
struct Receipt {
    std::mutex lock;
    std::condition_variable cv;
    std::deque<std::pair<clock_type::time_point, std::vector<uint8_t>>> got;
    void Attach(tw::TMidiInput &input) {
        input.SetOnSysExMessage([this](int, tw::MemoryStream &s) {
            std::lock_guard<std::mutex> g(lock);
            got.emplace_back(clock_type::now(), s.Bytes());
            cv.notify_all();
        });
    }
    std::optional<std::pair<clock_type::time_point, std::vector<uint8_t>>> Next() {
        std::unique_lock<std::mutex> g(lock);
        if (!cv.wait_for(g, std::chrono::seconds(20), [this] { return !got.empty(); }))
            return std::nullopt;
        auto m = std::move(got.front());
        got.pop_front();
        return m;
    }
};

std::vector<uint8_t> Request(int preset) {
    std::vector<uint8_t> bytes;
    tw::SysExTextToStream(
        tw::SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, static_cast<uint8_t>(preset)), bytes);
    return bytes;
}

void BM_WriteAtCableSpeed(benchmark::State &state) {
    const bool backup = state.range(0) >= 1;
    const bool waitForBackup = state.range(0) == 1;
    Rig rig;
    tw::TMidiInput input(rig.service);
    tw::TMidiOutput output(rig.service);
    Receipt receipt;
    receipt.Attach(input);
    input.OpenPort(rig.in);
    output.OpenPort(rig.out);
    double added = 0;
    int runs = 0;
    for (auto _ : state) {
        std::vector<uint8_t> dump = rig.module.PatchDump(100 + runs % 50);
        dump[tw::PatchNumberOffset] = 12;
        const clock_type::time_point start = clock_type::now();
        if (backup)
            output.SendSysExStream(rig.out, Request(12));
        if (waitForBackup && !receipt.Next()) {
            state.SkipWithError("no answer to the fetch before the write");
            break;
        }
        output.SendSysExStream(rig.out, dump);
        output.SendSysExStream(rig.out, Request(12));
        if (backup && !waitForBackup && !receipt.Next()) {
            state.SkipWithError("no answer to the fetch before the write");
            break;
        }
        const auto answer = receipt.Next();
        if (!answer || !tw::CompareReadBack(12, dump, answer->second).Verified()) {
            state.SkipWithError("the read-back did not agree");
            break;
        }
        const double ms = duration<double, std::milli>(answer->first - start).count();
        state.SetIterationTime(ms / 1000.0);
        added += ms - kDumpMs;
        ++runs;
    }
    if (runs > 0) {
        state.counters["added_ms"] = added / runs;
        state.counters["dump_times"] = added / runs / kDumpMs;
    }
    input.SetOnSysExMessage(nullptr);
    input.CloseAllPorts();
    output.CloseAllPorts();
}
BENCHMARK(BM_WriteAtCableSpeed)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

void BM_CliSend(benchmark::State &state) {
    const int mode = static_cast<int>(state.range(0));
    Rig rig;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tw-readback-bench-" + std::to_string(mode));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (!tw::WriteBytesToFile(folder / "p.syx", rig.module.PatchDump(130)).ok) {
        state.SkipWithError("cannot write the patch file");
        return;
    }
    tw::cli::CliContext context;
    context.midiService = rig.service;
    context.workingFolder = folder;
    std::vector<std::string> args = {"send", "p.syx", "--preset", "12"};
    if (mode == 0)
        args.push_back("--no-verify");
    if (mode == 2) {
        args.push_back("--backup");
        args.push_back("history");
    }
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status = tw::cli::RunCli(args, out, err, context);
        if (status != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_CliSend)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_DownloadProgress(benchmark::State &state) {
    Rig rig;
    tw::TMidiInput input(rig.service);
    tw::TMidiOutput output(rig.service);
    Receipt receipt;
    receipt.Attach(input);
    input.OpenPort(rig.in);
    output.OpenPort(rig.out);
    const int marks[] = {8, 32, 56};
    double error[3] = {0, 0, 0};
    int runs = 0;
    for (auto _ : state) {
        tw::TTransferProgress progress(64);
        const clock_type::time_point start = clock_type::now();
        output.SendSysExText(rig.out, tw::SYSEXstr_DumpRequest_All_64_RAMpatches("0209", 0));
        clock_type::time_point predicted[3];
        clock_type::time_point end = start;
        for (int n = 1; n <= 64; ++n) {
            const auto m = receipt.Next();
            if (!m) {
                state.SkipWithError("the download stopped");
                return;
            }
            progress.DumpReceived();
            for (int k = 0; k < 3; ++k)
                if (n == marks[k])
                    predicted[k] = clock_type::now() + progress.TimeLeft();
            end = m->first;
        }
        state.SetIterationTime(duration<double>(end - start).count());
        for (int k = 0; k < 3; ++k)
            error[k] += duration<double, std::milli>(predicted[k] - end).count();
        ++runs;
    }
    if (runs > 0) {
        state.counters["err8_ms"] = error[0] / runs;
        state.counters["err32_ms"] = error[1] / runs;
        state.counters["err56_ms"] = error[2] / runs;
    }
    input.SetOnSysExMessage(nullptr);
    input.CloseAllPorts();
    output.CloseAllPorts();
}
BENCHMARK(BM_DownloadProgress)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
