// tonewright-module --echo on a JACK server: a loopback port that sends every message
// straight back, unchanged. The test script starts the server; without one the test fails.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "emulator/moduleprocess.h"
#include "midi/mididevices.h"
#include "midi/rtmidiservice.h"

namespace tw::testing {
namespace {

using Bytes = std::vector<uint8_t>;

int IndexOf(const std::vector<std::string> &names, const std::string &part) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].find(part) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

TEST(ModuleEcho, EveryMessageComesStraightBackUnchanged) {
    const char *server = std::getenv("JACK_DEFAULT_SERVER");
    ASSERT_TRUE(RtMidiService("jack").Started())
        << "no JACK server is running (JACK_DEFAULT_SERVER=" << (server ? server : "unset")
        << "); scripts/test.sh starts one";
    const std::string name = "twtest-echo-" + std::to_string(getpid());
    ModuleProcess loopback;
    ASSERT_TRUE(loopback.Start({"--midi-api", "jack", "--port-name", name, "--echo", "--log"}));
    bool listed = false;
    for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         !listed && std::chrono::steady_clock::now() < end;) {
        RtMidiService jack("jack");
        listed = IndexOf(jack.InputNames(), name) >= 0 && IndexOf(jack.OutputNames(), name) >= 0;
        if (!listed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(listed) << loopback.Stderr();
    EXPECT_NE(loopback.Stderr().find("loopback"), std::string::npos) << loopback.Stderr();

    ASSERT_TRUE(SetMidiService(std::make_shared<RtMidiService>("jack")));
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<Bytes> back;
    MidiInput().SetOnShortMessage([&](int, uint8_t status, uint8_t d1, uint8_t d2) {
        std::lock_guard<std::mutex> g(lock);
        back.push_back(ShortMessageLength(status) == 2 ? Bytes{status, d1} : Bytes{status, d1, d2});
        arrived.notify_all();
    });
    MidiInput().SetOnSysExMessage([&](int, MemoryStream &s) {
        std::lock_guard<std::mutex> g(lock);
        back.push_back(s.Bytes());
        arrived.notify_all();
    });
    const int in = IndexOf(MidiInput().DeviceList(), name);
    const int out = IndexOf(MidiOutput().DeviceList(), name);
    MidiInput().OpenPort(in);
    MidiOutput().OpenPort(out);
    ASSERT_TRUE(MidiInput().IsPortOpen(in));
    ASSERT_TRUE(MidiOutput().IsPortOpen(out));

    // A dump request of the module: the loopback does not answer it, it sends it back.
    const std::vector<Bytes> sent = {{0x90, 0x3C, 0x64},
                                     {0xC0, 0x09},
                                     {0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x01, 0x05, 0xF7}};
    // The JACK server of the tests misses cycles on a busy machine, and a message in such a
    // cycle is lost without a word: a lost one is sent again, and the test says so.
    std::vector<Bytes> got;
    for (int attempt = 1; attempt <= 3 && got != sent; ++attempt) {
        if (attempt > 1)
            std::cout << "attempt " << attempt << ": " << got.size() << " of 3 came back\n";
        {
            std::lock_guard<std::mutex> g(lock);
            back.clear();
        }
        MidiOutput().SendShortMessage(out, 0x90, 0x3C, 0x64);
        MidiOutput().SendShortMessage(out, 0xC0, 0x09, 0x00);
        MidiOutput().SendSysExStream(out, sent[2]);
        std::unique_lock<std::mutex> g(lock);
        arrived.wait_for(g, std::chrono::seconds(5), [&] { return back.size() >= 3; });
        got = back;
    }
    EXPECT_EQ(got, sent);
    ResetMidiForTests();
    EXPECT_EQ(loopback.Stop(), 0) << loopback.Stderr();
    EXPECT_NE(loopback.Stdout().find("903C64\nC009\nF000001B0209000105F7\n"), std::string::npos)
        << "--log lists what came in:\n"
        << loopback.Stdout();
}

} // namespace
} // namespace tw::testing
