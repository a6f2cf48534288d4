#pragma once
// What the command-line tests through JACK share: tonewright-module on the test's JACK server,
// and a command run again when the server lost a message.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "emulator/moduleprocess.h"
#include "midi/rtmidiservice.h"

namespace twtest {

// A port name of this test process.
inline std::string JackPortName(const std::string &what) {
    return what + "-" + std::to_string(::getpid());
}

// Starts the module on JACK with its ports named `port` and waits until the server lists
// them; a test failure when there is no server or they do not come.
inline ::testing::AssertionResult StartOnJack(tw::testing::ModuleProcess &module,
                                              const std::string &port,
                                              std::vector<std::string> extra = {}) {
    const char *server = std::getenv("JACK_DEFAULT_SERVER");
    if (!tw::RtMidiService("jack").Started())
        return ::testing::AssertionFailure()
               << "no JACK server is running (JACK_DEFAULT_SERVER=" << (server ? server : "unset")
               << "); scripts/test.sh starts one";
    std::vector<std::string> args = {"--midi-api", "jack", "--port-name", port};
    args.insert(args.end(), extra.begin(), extra.end());
    if (!module.Start(args))
        return ::testing::AssertionFailure() << "tonewright-module did not start";
    const auto lists = [&port](const std::vector<std::string> &names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const std::string &n) { return n.find(port) != std::string::npos; });
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
        tw::RtMidiService jack("jack");
        if (lists(jack.InputNames()) && lists(jack.OutputNames()))
            return ::testing::AssertionSuccess();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionFailure() << "its ports were not listed: " << module.Stderr();
}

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

} // namespace twtest
