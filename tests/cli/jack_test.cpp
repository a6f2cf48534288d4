// The transfer commands over the real stack: RtMidi on a JACK server, with tonewright-module
// on the other side. scripts/test.sh starts the server (a dummy driver is enough).

#include "clifixture.h"

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "emulator/moduleprocess.h"
#include "emulator/virtualmodule.h"
#include "midi/rtmidiservice.h"

namespace twtest {
namespace {

bool Lists(const std::vector<std::string> &names, const std::string &part) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string &n) { return n.find(part) != std::string::npos; });
}

using Jack = CliTest;

// The JACK server of the tests runs the dummy driver without real-time scheduling; on a busy
// machine it misses cycles, and a message in such a cycle is lost with no error anywhere. A
// musician would run the command again; so does the test, a few times, and says so.
template <typename Run> auto Retried(Run run) {
    auto result = run();
    for (int attempt = 2; attempt <= 3 && result.status != 0; ++attempt) {
        std::cout << "attempt " << attempt << " after: " << result.err;
        result = run();
    }
    return result;
}

TEST_F(Jack, FetchAndSendThroughJackReachTheModuleProgram) {
    const char *server = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_TRUE(tw::RtMidiService("jack").Started())
        << "no JACK server is running (JACK_DEFAULT_SERVER=" << (server ? server : "unset")
        << "); scripts/test.sh starts one";
    const std::string port = "twcli-" + std::to_string(::getpid());
    tw::testing::ModuleProcess module;
    ASSERT_TRUE(module.Start({"--midi-api", "jack", "--port-name", port}));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    bool listed = false;
    while (!listed && std::chrono::steady_clock::now() < end) {
        tw::RtMidiService jack("jack");
        listed = Lists(jack.InputNames(), port) && Lists(jack.OutputNames(), port);
        if (!listed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(listed) << module.Stderr();

    const Result all = Retried([&] {
        return Run({"fetch", "--all", "--out", "bank", "--midi-api", "jack", "--in", port,
                    "--out-port", port});
    });
    ASSERT_EQ(all.status, 0) << all.err;
    for (int p : {0, 17, 63})
        EXPECT_EQ(
            Read("bank/Peavey Spectrum Synth Sound 0" + std::to_string(100 + p).substr(1) + ".syx"),
            tw::GeneratedPatch(0, p))
            << p;

    std::vector<uint8_t> dump = MakeDump(0x09, 1, "Over JACK", 5);
    Write("p.syx", dump);
    std::vector<uint8_t> expected = dump;
    expected[tw::PatchNumberOffset] = 20;
    const std::string fetched = "back/Peavey Spectrum Synth Sound 020 Over JACK.syx";
    Result sent{-1, "", ""};
    for (int attempt = 1; attempt <= 3 && (sent.status != 0 || Read(fetched) != expected);
         ++attempt) {
        if (attempt > 1)
            std::cout << "attempt " << attempt << " of send and fetch (a message was lost)\n";
        // The send reads the preset back; a message lost on the way ends it with status 4.
        sent = Run({"send", "p.syx", "--preset", "20", "--midi-api", "jack", "--in", port,
                    "--out-port", port});
        ASSERT_TRUE(sent.status == 0 || sent.status == 4) << sent.err;
        Run({"fetch", "--patch", "20", "--out", "back", "--midi-api", "jack", "--in", port,
             "--out-port", port});
    }
    EXPECT_EQ(sent.status, 0) << sent.err;
    EXPECT_NE(sent.out.find("Preset 20 verified\n"), std::string::npos) << sent.out;
    EXPECT_EQ(Read(fetched), expected);
}

} // namespace
} // namespace twtest
