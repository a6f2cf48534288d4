// tonewright-module's command line: help, refused options, and a service without virtual ports.

#include <gtest/gtest.h>

#include "emulator/moduleprocess.h"

namespace tw::testing {
namespace {

// Each case expects an exit code: 0 for --help, with the text in standard output; 2 for a refused
// option; 1 when the MIDI API gives no virtual ports. For 2 and 1 the text is in standard error.
TEST(ModuleCommandLine, HelpAndBadOptions) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char *says; // in standard output for --help, else in standard error
    } cases[] = {
        {{"--help"}, 0, "--cable-speed"},
        {{"--channel", "17"}, 2, "the channel must be 1 to 16"},
        {{"--channel", "0"}, 2, "the channel must be 1 to 16"},
        {{"--channel", "3x"}, 2, "the channel must be 1 to 16"},
        {{"--device", "organ"}, 2, "unknown device"},
        {{"--port-name"}, 2, "--port-name needs a name"},
        {{"--fast"}, 2, "unknown option"},
        {{"--help"}, 0, "--fault NAME"},
        {{"--fault", "slow"}, 2, "unknown fault \"slow\""},
        {{"--fault"}, 2, "--fault needs a value"},
        {{"--late-ms", "-1"}, 2, "--late-ms must be 0 to 60000"},
        {{"--midi-api", "no-such-api"}, 1, "cannot open virtual MIDI ports"},
    };
    for (const Case &c : cases) {
        ModuleProcess module;
        ASSERT_TRUE(module.Start(c.args));
        // Wait gives -1 if the child still runs after 10 s, which fails the check.
        EXPECT_EQ(module.Wait(std::chrono::seconds(10)), c.exitCode) << c.args[0];
        std::string text = c.exitCode == 0 ? module.Stdout() : module.Stderr();
        EXPECT_NE(text.find(c.says), std::string::npos) << c.args[0] << ": " << text;
    }
}

TEST(ModuleCommandLine, ExitsWithAnErrorWhenTheServiceGivesNoVirtualPorts) {
    // A JACK server name that no server has.
    ModuleProcess module;
    // posix_spawn hands the child the current environment, so the variable is changed only while
    // the child is spawned and then restored for the tests that follow.
    const char *was = getenv("JACK_DEFAULT_SERVER");
    std::string saved = was ? was : "";
    setenv("JACK_DEFAULT_SERVER", "tonewright-no-such-server", 1);
    bool started = module.Start({"--midi-api", "jack"});
    if (was)
        setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        unsetenv("JACK_DEFAULT_SERVER");
    ASSERT_TRUE(started);
    EXPECT_EQ(module.Wait(std::chrono::seconds(20)), 1);
    EXPECT_NE(module.Stderr().find("cannot open virtual MIDI ports"), std::string::npos)
        << module.Stderr();
}

} // namespace
} // namespace tw::testing
