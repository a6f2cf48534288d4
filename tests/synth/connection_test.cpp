/*
 * Tests the connection helpers that work without a MIDI port. They cover probe timeouts and what
 * is still expected after a timeout. They also check a dump's family bytes against the chosen
 * device and which outputs are closed around the module, and they test thru forwarding, rewriting
 * the channel of stored dumps, the order of probe rounds, and the input to listen to first. The
 * last test rescans the port lists, where ticks and the detected pair follow port names. Every
 * case passes plain values and compares the returned values.
 */
#include "synth/connection.h"

#include <gtest/gtest.h>

#include "synth/sysexmemory.h"
#include "synth/transfer.h"
#include "synthfixtures.h"

namespace tw {
namespace {

TEST(ProbeTimes, LeaveRoomForOneDumpOnACable) {
    // These three values fit 350 ms plus 75 ms for each port.
    EXPECT_EQ(ProbeTimeoutMs(0), 350);
    EXPECT_EQ(ProbeTimeoutMs(1), 425);
    EXPECT_EQ(ProbeTimeoutMs(3), 575);
    // The answer on a cable: the 10-byte request and the 670-byte dump at 0.32 ms a byte.
    for (int ports = 1; ports <= 16; ++ports)
        EXPECT_GT(ProbeTimeoutMs(ports), (10 + 670) * 0.32) << ports;
    EXPECT_EQ(ProbeSettleMs(3), 75);
}

TEST(ProbeTimes, ARunOutDetectionOrDownloadStopsWaiting) {
    // When the first argument is true, nothing is awaited any longer. Otherwise a single patch or
    // an edit buffer is still expected after a timeout, but a download of all RAM patches is not.
    EXPECT_EQ(ExpectedAfterTimeout(true, SYSEX_msg_SINGLE_PATCH), SYSEX_msg_NONE);
    EXPECT_EQ(ExpectedAfterTimeout(false, SYSEX_msg_SINGLE_PATCH), SYSEX_msg_SINGLE_PATCH);
    EXPECT_EQ(ExpectedAfterTimeout(false, SYSEX_msg_ALL_RAM_PATCHES), SYSEX_msg_NONE);
    EXPECT_EQ(ExpectedAfterTimeout(false, SYSEX_msg_EDIT_BUFFER), SYSEX_msg_EDIT_BUFFER);
}

// MakeDump's first argument is the model byte, compared as byte 5 against the family ID's last two
// hex digits, in either case. Byte 4 is compared against the first two.
TEST(DumpFamily, BytesFourAndFiveAgainstTheChosenDevice) {
    const std::vector<uint8_t> synth = testing::MakeDump(0x09, 1);
    const std::vector<uint8_t> bass = testing::MakeDump(0x0E, 1);
    EXPECT_TRUE(IsDumpOfFamily(synth, "0209"));
    EXPECT_FALSE(IsDumpOfFamily(bass, "0209"));
    EXPECT_TRUE(IsDumpOfFamily(bass, "020E"));
    EXPECT_TRUE(IsDumpOfFamily(bass, "020e"));
    EXPECT_FALSE(IsDumpOfFamily(synth, "020E"));
    std::vector<uint8_t> otherMaker = synth;
    otherMaker[4] = 0x03; // family 0309: same model byte, other family
    EXPECT_FALSE(IsDumpOfFamily(otherMaker, "0209"));
    EXPECT_FALSE(IsDumpOfFamily({0xF0, 0x00, 0x00, 0x1B, 0x02}, "0209")) << "no byte 5";
    // No device set up: nothing to check against.
    EXPECT_TRUE(IsDumpOfFamily(bass, ""));
    EXPECT_TRUE(IsDumpOfFamily(bass, "02G9"));
}

// Every output index except the module's is closed, and none is closed when the module index is
// negative or not below the output count.
TEST(OutputsToClose, AllButTheModules) {
    EXPECT_EQ(OutputsToClose(3, 1), (std::vector<int>{0, 2}));
    EXPECT_EQ(OutputsToClose(3, 0), (std::vector<int>{1, 2}));
    EXPECT_EQ(OutputsToClose(1, 0), (std::vector<int>{}));
    EXPECT_EQ(OutputsToClose(3, -1), (std::vector<int>{}));
    // A number that names no output does not cut the module off.
    EXPECT_EQ(OutputsToClose(3, 3), (std::vector<int>{}));
    EXPECT_EQ(OutputsToClose(3, 0x7F), (std::vector<int>{}));
}

// The arguments are the input, the status byte and the module's input. Messages are forwarded from
// every other input once a module is detected, except timing clock and active sensing.
TEST(ForwardThru, OtherInputsOnlyAfterDetection) {
    EXPECT_TRUE(ForwardThru(0, 0x90, 1)); // a keyboard on input 0, the module on 1
    EXPECT_TRUE(ForwardThru(2, 0xB3, 1));
    EXPECT_TRUE(ForwardThru(0, 0xF0 | 0x0A, 1)); // start: a real-time message other than F8/FE
    EXPECT_FALSE(ForwardThru(1, 0x90, 1));       // the module's own input
    EXPECT_FALSE(ForwardThru(0, 0xF8, 1));       // timing clock
    EXPECT_FALSE(ForwardThru(0, 0xFE, 1));       // active sensing
    EXPECT_FALSE(ForwardThru(0, 0x90, -1));      // nothing before a detection
}

// Only filled slots have byte 6 set to the new channel. The return value counts them (2 here), and
// empty slots stay empty.
TEST(ChannelChange, RewritesByte6OfStoredDumpsOnly) {
    TSysExMemory store(64);
    store.FillSlot(0, testing::MakeDump(0x09, 0, 0));
    store.FillSlot(63, testing::MakeDump(0x09, 63, 2));
    const std::vector<uint8_t> before = store.Slot(63);

    EXPECT_EQ(SetStoredDumpChannels(store, 4), 2);

    EXPECT_EQ(store.Slot(0)[6], 4);
    EXPECT_EQ(store.Slot(63)[6], 4);
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (i != 6) {
            ASSERT_EQ(store.Slot(63)[i], before[i]) << i;
        }
    }
    for (uint16_t i = 1; i < 63; ++i)
        EXPECT_TRUE(store.Slot(i).empty()) << i;
}

// A remembered name that matches exactly puts its first matching index alone in a round before the
// round of all outputs. No match, or no outputs besides it, gives one round only.
TEST(ProbeRounds, TheRememberedOutputAloneFirstThenEveryOutput) {
    using Rounds = std::vector<std::vector<int>>;
    const std::vector<std::string> three = {"Interface A", "Module Port", "Interface B"};
    struct Case {
        std::vector<std::string> outputs;
        std::string remembered;
        Rounds rounds;
    } cases[] = {
        {three, "", {{0, 1, 2}}},
        {three, "Module Port", {{1}, {0, 1, 2}}},
        {three, "Unplugged Port", {{0, 1, 2}}},
        {three, "module port", {{0, 1, 2}}}, // names are compared as they stand
        {{"Same", "Same"}, "Same", {{0}, {0, 1}}},
        {{"Module Port"}, "Module Port", {{0}}}, // alone already: no second round
        {{}, "Module Port", {{}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ProbeRounds(c.outputs, c.remembered), c.rounds) << c.remembered;
}

// The index of the first input matching the remembered name exactly, but only when other inputs
// are listed too; otherwise -1.
TEST(ListenFirstInput, TheRememberedInputWhenOthersAreListedBesideIt) {
    const std::vector<std::string> three = {"Keyboard", "Module Port", "Interface B"};
    struct Case {
        std::vector<std::string> inputs;
        std::string remembered;
        int first;
    } cases[] = {
        {three, "Module Port", 1},
        {three, "", -1},
        {three, "Unplugged Port", -1},
        {three, "module port", -1}, // names are compared as they stand
        {{"Same", "Same"}, "Same", 0},
        {{"Module Port"}, "Module Port", -1}, // alone already: nothing to hold back
        {{}, "Module Port", -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListenFirstInput(c.inputs, c.remembered), c.first) << c.remembered;
}

// The page's lists against the ports listed again. "" is an entry whose port has gone.
TEST(RescanPortLists, TicksFollowTheNamesAndTheDetectedPairStaysWhileBothPortsDo) {
    using Names = std::vector<std::string>;
    using Ticks = std::vector<bool>;
    // The lists as the page held them before the rescan: inputs both ticked, and only the module's
    // output ticked.
    const TPortList inputs{{"Module In", "Keyboard"}, {true, true}};
    const TPortList outputs{{"Module Out", "Synth Out"}, {true, false}};
    struct Case {
        const char *what;
        Names inputNames, outputNames;
        int detectedIn, detectedOut; // before
        Ticks inputTicks, outputTicks;
        int pairIn, pairOut; // after
        bool detect;
    };
    // Ticks follow names to their new places. New ports come unticked, and entries whose port has
    // gone lose their tick. The detected pair moves with its names and is cleared when either port
    // goes or an index lies outside the lists. Detect is set only when no pair remains and a new
    // output name appears.
    const Case cases[] = {
        {"nothing changes",
         {"Module In", "Keyboard"},
         {"Module Out", "Synth Out"},
         0,
         0,
         {true, true},
         {true, false},
         0,
         0,
         false},
        {"a new output, a module detected",
         {"Module In", "Keyboard"},
         {"Module Out", "Synth Out", "USB Out"},
         0,
         0,
         {true, true},
         {true, false, false},
         0,
         0,
         false},
        {"a new output, no module detected",
         {"Module In", "Keyboard"},
         {"Module Out", "Synth Out", "USB Out"},
         -1,
         -1,
         {true, true},
         {true, false, false},
         -1,
         -1,
         true},
        {"a new input only, no module detected",
         {"Module In", "Keyboard", "USB In"},
         {"Module Out", "Synth Out"},
         -1,
         -1,
         {true, true, false},
         {true, false},
         -1,
         -1,
         false},
        {"the keyboard goes",
         {"Module In", ""},
         {"Module Out", "Synth Out"},
         0,
         0,
         {true, false},
         {true, false},
         0,
         0,
         false},
        {"the module's output goes",
         {"Module In", "Keyboard"},
         {"", "Synth Out"},
         0,
         0,
         {true, true},
         {false, false},
         -1,
         -1,
         false},
        {"the module's input goes",
         {"", "Keyboard"},
         {"Module Out", "Synth Out"},
         0,
         0,
         {false, true},
         {true, false},
         -1,
         -1,
         false},
        {"the module's interface comes back under a new name",
         {"", "Keyboard", "Module In 2"},
         {"", "Synth Out", "Module Out 2"},
         0,
         0,
         {false, true, true},
         {false, false, false},
         -1,
         -1,
         true},
        {"an interface appears, a module detected",
         {"Module In", "Keyboard", "USB In"},
         {"Module Out", "Synth Out", "USB Out"},
         0,
         0,
         {true, true, false},
         {true, false, false},
         0,
         0,
         false},
        {"a port moves: its tick and the pair follow its name",
         {"Keyboard", "Module In"},
         {"Synth Out", "Module Out"},
         0,
         0,
         {true, true},
         {false, true},
         1,
         1,
         false},
        {"a pair index outside the lists",
         {"Module In", "Keyboard"},
         {"Module Out", "Synth Out"},
         5,
         0,
         {true, true},
         {true, false},
         -1,
         -1,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const TPortRescan r = RescanPortLists(inputs, outputs, c.inputNames, c.outputNames,
                                              c.detectedIn, c.detectedOut);
        EXPECT_EQ(r.Inputs.Names, c.inputNames);
        EXPECT_EQ(r.Outputs.Names, c.outputNames);
        EXPECT_EQ(r.Inputs.Ticks, c.inputTicks);
        EXPECT_EQ(r.Outputs.Ticks, c.outputTicks);
        EXPECT_EQ(r.DetectedInPort, c.pairIn);
        EXPECT_EQ(r.DetectedOutPort, c.pairOut);
        EXPECT_EQ(r.Detect, c.detect);
    }
}

} // namespace
} // namespace tw
