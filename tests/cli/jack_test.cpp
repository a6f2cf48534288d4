// The transfer commands over the real stack: RtMidi on a JACK server, with tonewright-module
// on the other side. scripts/test.sh starts the server (a dummy driver is enough).

#include "clifixture.h"
#include "jackmodule.h"

#include "emulator/virtualmodule.h"

namespace twtest {
namespace {

using Jack = CliTest;

TEST_F(Jack, FetchAndSendThroughJackReachTheModuleProgram) {
    const std::string port = JackPortName("twcli");
    tw::testing::ModuleProcess module;
    ASSERT_TRUE(StartOnJack(module, port));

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
