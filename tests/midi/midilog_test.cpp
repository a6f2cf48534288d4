// The MIDI log: the drivers' lines are kept for the window instead of going to the terminal.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "environment.h"
#include "midi/midilog.h"
#include "midi/rtmidiservice.h"

namespace tw {
namespace {

using ::testing::HasSubstr;

std::vector<std::string> Texts(const std::vector<TMidiLogLine> &lines, MidiLogSide side) {
    std::vector<std::string> texts;
    for (const TMidiLogLine &l : lines)
        if (l.Side == side)
            texts.push_back(l.Text);
    return texts;
}

TEST(MidiLog, KeepsOneTrimmedLineEachInOrderUpToItsLimit) {
    TakeMidiLogLines();
    AddMidiLogLine(MidiLogSide::Input, "\nMidiInJack::initialize: JACK server not running?\n\n");
    AddMidiLogLine(MidiLogSide::Output, "first\r\n  second  ");
    AddMidiLogLine(MidiLogSide::Input, "   ");
    const std::vector<TMidiLogLine> lines = TakeMidiLogLines();
    EXPECT_EQ(Texts(lines, MidiLogSide::Input),
              std::vector<std::string>{"MidiInJack::initialize: JACK server not running?"});
    EXPECT_EQ(Texts(lines, MidiLogSide::Output), (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(TakeMidiLogLines().empty()) << "taken lines are gone";

    for (size_t i = 0; i < kMidiLogLimit + 10; ++i)
        AddMidiLogLine(MidiLogSide::Input, std::to_string(i));
    const std::vector<TMidiLogLine> kept = TakeMidiLogLines();
    ASSERT_EQ(kept.size(), kMidiLogLimit);
    EXPECT_EQ(kept.front().Text, "10") << "the oldest go first";
}

// No JACK server by that name: RtMidi warns while it makes its objects, and JACK's library
// has its own lines. None of it reaches the terminal; all of it is in the log.
TEST(MidiLog, TheWarningsOfAServiceThatCannotStartGoToTheLogNotTheTerminal) {
    const std::optional<std::string> saved = twtest::EnvironmentValue("JACK_DEFAULT_SERVER");
    twtest::SetEnvironment("JACK_DEFAULT_SERVER", "tonewright-no-such-server");
    TakeMidiLogLines();
    ::testing::internal::CaptureStderr();
    ::testing::internal::CaptureStdout();
    bool started = true;
    {
        RtMidiService service("jack");
        started = service.Started();
    }
    const std::string terminal =
        ::testing::internal::GetCapturedStderr() + ::testing::internal::GetCapturedStdout();
    twtest::SetEnvironment("JACK_DEFAULT_SERVER", saved);
    const std::vector<std::string> apis = RtMidiApiNames();
    if (std::find(apis.begin(), apis.end(), "jack") == apis.end())
        GTEST_SKIP() << "RtMidi is built without JACK";

    EXPECT_FALSE(started);
    EXPECT_EQ(terminal, "");
    std::string log;
    for (const std::string &text : Texts(TakeMidiLogLines(), MidiLogSide::Input))
        log += text + "\n";
    EXPECT_THAT(log, HasSubstr("JACK server not running?"));
}

} // namespace
} // namespace tw
