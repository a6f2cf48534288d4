// Through the real stack: the port objects on RtMidi over a JACK server, tonewright-module
// on the other side. The test script starts the server (jackd on the dummy driver); these
// tests fail, and do not skip, when there is none.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>

#include "emulator/moduleprocess.h"
#include "emulator/virtualmodule.h"
#include "midi/mididevices.h"
#include "midi/rtmidiservice.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::ModuleProcess;

int IndexOf(const std::vector<std::string> &names, const std::string &part) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i].find(part) != std::string::npos)
            return static_cast<int>(i);
    return -1;
}

std::string UniqueName(const char *what) {
    return std::string("twtest-") + std::to_string(getpid()) + "-" + what;
}

std::string NoServerText() {
    const char *server = std::getenv("JACK_DEFAULT_SERVER");
    return std::string("no JACK server is running (JACK_DEFAULT_SERVER=") +
           (server ? server : "unset") +
           "). scripts/test.sh starts one; by hand: source scripts/jack.sh && jack_start";
}

// Starts the module and waits until its two ports are listed on JACK.
::testing::AssertionResult StartModule(ModuleProcess &module, const std::string &portName,
                                       std::vector<std::string> args = {}) {
    if (!RtMidiService("jack").Started())
        return ::testing::AssertionFailure() << NoServerText();
    args.insert(args.end(), {"--midi-api", "jack", "--port-name", portName});
    if (!module.Start(args))
        return ::testing::AssertionFailure() << "cannot start " << TONEWRIGHT_MODULE_PATH;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
        int code = module.Wait(std::chrono::milliseconds(0));
        if (code != -1)
            return ::testing::AssertionFailure()
                   << "tonewright-module ended (" << code << "): " << module.Stderr();
        RtMidiService jack("jack");
        if (IndexOf(jack.InputNames(), portName) >= 0 && IndexOf(jack.OutputNames(), portName) >= 0)
            return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure()
           << "the module's ports did not appear: " << module.Stderr();
}

struct Inbox {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::pair<int, Bytes>> messages;
    void Attach(TMidiInput &in) {
        in.SetOnSysExMessage([this](int port, MemoryStream &s) {
            std::lock_guard<std::mutex> g(lock);
            messages.emplace_back(port, s.Bytes());
            cv.notify_all();
        });
    }
    bool WaitFor(size_t n, std::chrono::seconds limit) {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, limit, [&] { return messages.size() >= n; });
    }
    size_t Count() {
        std::lock_guard<std::mutex> g(lock);
        return messages.size();
    }
    // Returns once no message has arrived for `quiet` (or after `limit`).
    void WaitQuiet(std::chrono::milliseconds quiet, std::chrono::seconds limit) {
        std::unique_lock<std::mutex> g(lock);
        const auto end = std::chrono::steady_clock::now() + limit;
        size_t seen = messages.size();
        while (std::chrono::steady_clock::now() < end) {
            if (!cv.wait_for(g, quiet, [&] { return messages.size() != seen; }))
                return;
            seen = messages.size();
        }
    }
    void Clear() {
        std::lock_guard<std::mutex> g(lock);
        messages.clear();
    }
};

// The JACK server of the tests runs the dummy driver without real-time scheduling; on a busy
// machine it misses cycles (its log shows the xruns), and a message in such a cycle is lost
// on the way with no error anywhere. A musician would ask again; so does the test, a few
// times, and says so. A request that never gets its whole answer still fails. An answer that
// was only slow (a sanitizer build on a busy machine) is let end before the next attempt.
bool AskUntilAnswered(TMidiOutput &out, int port, const std::string &request, Inbox &inbox,
                      size_t answers, std::chrono::seconds limit) {
    for (int attempt = 1; attempt <= 3; ++attempt) {
        // The rest of a slow answer to the attempt before must not mix with this one's.
        if (attempt > 1)
            inbox.WaitQuiet(std::chrono::milliseconds(500), std::chrono::seconds(10));
        inbox.Clear();
        out.SendSysExText(port, request);
        if (inbox.WaitFor(answers, limit)) {
            if (attempt > 1)
                std::cout << "answered at attempt " << attempt
                          << " (messages lost by the JACK server)\n";
            return true;
        }
    }
    return false;
}

class JackTest : public ::testing::Test {
  protected:
    void TearDown() override { ResetMidiForTests(); }
    // The program's side: the process-wide objects on RtMidi/JACK, wired to the module's ports.
    void Connect(const std::string &portName) {
        ASSERT_TRUE(SetMidiService(std::make_shared<RtMidiService>("jack")));
        inbox.Attach(MidiInput());
        in = IndexOf(MidiInput().DeviceList(), portName);
        out = IndexOf(MidiOutput().DeviceList(), portName);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        MidiInput().OpenPort(in);
        MidiOutput().OpenPort(out);
        ASSERT_TRUE(MidiInput().IsPortOpen(in)) << MidiInput().LastResult();
        ASSERT_TRUE(MidiOutput().IsPortOpen(out)) << MidiOutput().LastResult();
    }
    Inbox inbox;
    int in = -1;
    int out = -1;
};

TEST_F(JackTest, ADumpRequestThroughTheOutputBringsTheWholeDumpToTheInput) {
    ModuleProcess module;
    std::string name = UniqueName("single");
    ASSERT_TRUE(StartModule(module, name, {"--channel", "3", "--log"}));
    Connect(name);
    ASSERT_TRUE(AskUntilAnswered(MidiOutput(), out, "F000001B0209020105F7", inbox, 1,
                                 std::chrono::seconds(3)))
        << "no answer from the module; it received:\n"
        << module.Stdout();
    EXPECT_EQ(MidiOutput().LastResult(), kMidiOk);
    EXPECT_EQ(module.Stdout().substr(0, 21), "F000001B0209020105F7\n")
        << "--log shows the request as it came";
    EXPECT_EQ(inbox.messages[0].first, in);
    Bytes expected = GeneratedPatch(0, 5);
    expected[6] = 0x02;
    EXPECT_EQ(inbox.messages[0].second, expected);
    MidiInput().CloseAllPorts();
    MidiOutput().CloseAllPorts();
    EXPECT_EQ(module.Stop(), 0) << module.Stderr();
}

TEST_F(JackTest, AllSixtyFourRamDumpsArriveInOrder) {
    ModuleProcess module;
    std::string name = UniqueName("bank");
    ASSERT_TRUE(StartModule(module, name, {"--device", "bass2"}));
    Connect(name);
    // The whole bank, 0 to 63 in order, somewhere in what arrived: a slow answer to an attempt
    // before may still be arriving when the next one starts (a sanitizer build on a busy
    // machine), and the server may have dropped a dump of it.
    auto wholeBank = [&] {
        std::lock_guard<std::mutex> g(inbox.lock);
        size_t run = 0;
        for (const auto &m : inbox.messages) {
            if (m.second == GeneratedPatch(1, static_cast<int>(run)))
                ++run;
            else
                run = m.second == GeneratedPatch(1, 0) ? 1 : 0;
            if (run == 64)
                return true;
        }
        return false;
    };
    bool answered = false;
    for (int attempt = 1; attempt <= 3 && !answered; ++attempt) {
        MidiOutput().SendSysExText(out, "F000001B020E00017FF7");
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(answered = wholeBank()) && std::chrono::steady_clock::now() < end)
            inbox.WaitFor(inbox.Count() + 1, std::chrono::seconds(1));
        if (answered && attempt > 1)
            std::cout << "answered at attempt " << attempt
                      << " (messages lost by the JACK server)\n";
    }
    EXPECT_TRUE(answered) << inbox.messages.size()
                          << " messages arrived, no whole bank in order among them";
}

TEST_F(JackTest, PortsAreOpenedByTheirNameAtStartUpAndTheProgramsOwnAreNotListed) {
    ModuleProcess first, second;
    std::string firstName = UniqueName("first"), secondName = UniqueName("second");
    ASSERT_TRUE(StartModule(first, firstName));
    ASSERT_TRUE(StartModule(second, secondName));
    ASSERT_TRUE(SetMidiService(std::make_shared<RtMidiService>("jack")));
    inbox.Attach(MidiInput());
    int firstOut = IndexOf(MidiOutput().DeviceList(), firstName);
    int secondIn = IndexOf(MidiInput().DeviceList(), secondName);
    int secondOut = IndexOf(MidiOutput().DeviceList(), secondName);
    ASSERT_GE(firstOut, 0);
    ASSERT_GE(secondOut, 0);
    // The first module goes away: JACK's own numbering of the ports after it shifts down.
    EXPECT_EQ(first.Stop(), 0);
    MidiOutput().OpenPort(firstOut);
    EXPECT_FALSE(MidiOutput().IsPortOpen(firstOut));
    EXPECT_EQ(MidiOutput().LastResult(), kMidiErrPortGone);
    MidiInput().OpenPort(secondIn);
    MidiOutput().OpenPort(secondOut);
    ASSERT_TRUE(MidiOutput().IsPortOpen(secondOut));
    ASSERT_TRUE(AskUntilAnswered(MidiOutput(), secondOut, "F000001B0209000109F7", inbox, 1,
                                 std::chrono::seconds(3)))
        << "the port opened is not the second module's";
    EXPECT_EQ(inbox.messages[0].second, GeneratedPatch(0, 9));

    // With the program's own ports open, a list read now still leaves them out.
    RtMidiService again("jack");
    for (const auto &names : {again.InputNames(), again.OutputNames()}) {
        EXPECT_GE(IndexOf(names, secondName), 0);
        for (const auto &n : names)
            EXPECT_NE(n.rfind(std::string(RtMidiService::ClientName()) + ":", 0), 0u) << n;
    }
}

} // namespace
} // namespace tw
