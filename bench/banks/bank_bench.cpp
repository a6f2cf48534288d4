// Sending a bank that differs from the module in 9 presets, at MIDI cable speed, against the
// virtual module behind a cable both ways (../cablerig.h): tonewright-cli bank send as a whole,
// with the module's presets recorded, so that no download comes first.
//
//   messages_out, dumps_out   what went to the module: 9 guarded writes are 27 messages (the
//                             request before, the dump, the request after), 9 of them dumps
//   messages_in               what the module sent back: 18 dumps, the fetch before and the
//                             read-back of each write
//   wire_ms                   the wire time of all those bytes, 320 us a byte
//   over_wire_ms              the command's whole time less wire_ms: opening the collection and
//                             the ports, the 100 ms the command leaves the MIDI system to connect
//                             them, and the module's record kept after every step
//   loop_over_wire_ms         from the first message out to the last answer in, less wire_ms
//
// Run: build/bin/bank_bench (about 60 s).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "collection/collection.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "synth/devices.h"
#include "synth/sysex.h"

#include "../cablerig.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::duration;
constexpr double kByteMs = 0.32;
constexpr int kChanged[] = {3, 9, 12, 20, 33, 41, 50, 58, 63};

// What goes to the module, counted on its way to the cable.
struct Outgoing {
    std::atomic<size_t> messages{0}, dumps{0}, bytes{0};
    std::atomic<clock_type::rep> first{0};
};

std::string IdOf(const std::vector<uint8_t> &dump) {
    return tw::SoundDigestText(tw::SoundFingerprint(dump)).substr(0, tw::kPatchIdLength);
}

// The module holds what it held at its start, and the collection's record says so.
bool Reset(Rig &rig, const fs::path &collection) {
    rig.module.WaitIdle();
    std::vector<std::vector<uint8_t>> presets;
    for (int p = 0; p < 64; ++p) {
        presets.push_back(tw::GeneratedPatch(0, p));
        rig.module.Process(presets.back());
    }
    tw::CollectionOpen open = tw::Collection::Open(collection);
    return open.collection &&
           open.collection->RecordModuleDownload(tw::DeviceSynth, presets, {2024, 1, 1}).ok();
}

void BM_BankSendNine(benchmark::State &state) {
    Rig rig;
    Outgoing out;
    rig.service->SetOutputPeer(rig.out, [&](const std::vector<uint8_t> &m) {
        clock_type::rep none = 0;
        out.first.compare_exchange_strong(none, clock_type::now().time_since_epoch().count());
        out.messages.fetch_add(1);
        out.dumps.fetch_add(m.size() == tw::DumpSize ? 1 : 0);
        out.bytes.fetch_add(m.size());
        rig.cable.Send(m);
    });
    const fs::path folder = fs::temp_directory_path() / "tw-bank-bench";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path collection = folder / "collection.sqlite";
    tw::cli::CliContext context;
    context.midiService = rig.service;
    context.workingFolder = folder;
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.end(), {"--collection", collection.string()});
        std::ostringstream o, e;
        const int status = tw::cli::RunCli(args, o, e, context);
        return std::make_pair(status, o.str() + e.str());
    };

    // The bank: the module's presets, but 9 patches of a file in 9 of its slots.
    std::vector<uint8_t> others;
    std::vector<std::string> ids;
    for (int i = 0; i < 9; ++i) {
        const std::vector<uint8_t> dump = tw::GeneratedPatch(0, 100 + i);
        others.insert(others.end(), dump.begin(), dump.end());
        ids.push_back(IdOf(dump));
    }
    bool ready = tw::WriteBytesToFile(folder / "others.syx", others).ok && Reset(rig, collection) &&
                 cli({"collection", "import", "others.syx"}).first == 0 &&
                 cli({"bank", "new", "Nine", "--from-bank", "The module"}).first == 0;
    for (int i = 0; i < 9 && ready; ++i)
        ready = cli({"bank", "set", "Nine", std::to_string(kChanged[i]), ids[i]}).first == 0;
    if (!ready) {
        state.SkipWithError("the bank could not be made");
        return;
    }

    double wire = 0, over = 0, loopOver = 0;
    size_t messages = 0, dumps = 0, answers = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!Reset(rig, collection)) {
            state.SkipWithError("the module could not be reset");
            break;
        }
        out.messages = out.dumps = out.bytes = 0;
        out.first = 0;
        rig.answers = rig.answerBytes = 0;
        state.ResumeTiming();
        const clock_type::time_point start = clock_type::now();
        const auto [status, text] = cli({"bank", "send", "Nine"});
        const double ms = duration<double, std::milli>(clock_type::now() - start).count();
        if (status != 0 ||
            text.find("9 presets written, 9 verified, 55 already there") == std::string::npos) {
            state.SkipWithError(text.c_str());
            break;
        }
        state.SetIterationTime(ms / 1000.0);
        const double wireMs = static_cast<double>(out.bytes + rig.answerBytes) * kByteMs;
        const double loopMs =
            duration<double, std::milli>(clock_type::duration(rig.lastAnswer - out.first)).count();
        wire += wireMs;
        over += ms - wireMs;
        loopOver += loopMs - wireMs;
        messages += out.messages;
        dumps += out.dumps;
        answers += rig.answers;
        ++runs;
    }
    if (runs > 0) {
        state.counters["messages_out"] = static_cast<double>(messages) / runs;
        state.counters["dumps_out"] = static_cast<double>(dumps) / runs;
        state.counters["messages_in"] = static_cast<double>(answers) / runs;
        state.counters["wire_ms"] = wire / runs;
        state.counters["over_wire_ms"] = over / runs;
        state.counters["loop_over_wire_ms"] = loopOver / runs;
    }
    rig.service->SetOutputPeer(rig.out, nullptr);
    fs::remove_all(folder);
}
BENCHMARK(BM_BankSendNine)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

BENCHMARK_MAIN();
