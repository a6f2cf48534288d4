#include "synth/midithru.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

using namespace std::chrono_literals;

TEST(SamePortPair, TheTwoSidesOfOnePortAsEachPlatformNamesThem) {
    struct Case {
        const char *input;
        const char *output;
        bool pair;
    };
    const Case cases[] = {
        // ALSA through RtMidi: client:port and the numbers, the same on both sides.
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-0 14:0", true},
        {"UM-ONE:UM-ONE MIDI 1 20:0", "UM-ONE:UM-ONE MIDI 1 20:0", true},
        // Two interfaces of one model, and the two clients RtMidi opens for one program.
        {"UM-ONE:UM-ONE MIDI 1 20:0", "UM-ONE:UM-ONE MIDI 1 24:0", false},
        {"Loop:Loop 129:0", "Loop:Loop 128:0", false},
        {"Midi Through:Midi Through Port-0 14:0", "Midi Through:Midi Through Port-1 14:1", false},
        // JACK, RtMidi's virtual ports (tonewright-module): one client a side, the second
        // one numbered by the server.
        {"Loop Test-01:Loop Test", "Loop Test:Loop Test", true},
        {"Loop Test:Loop Test", "Loop Test-01:Loop Test", true},
        {"Loop Test-01:Loop Test", "Other-01:Loop Test", false},
        {"synth:midi_out", "synth:midi_in", false},
        // JACK, ALSA ports through a2jmidid.
        {"a2j:Midi Through [14] (capture): Midi Through Port-0",
         "a2j:Midi Through [14] (playback): Midi Through Port-0", true},
        {"a2j:UM-ONE [20] (capture): UM-ONE MIDI 1", "a2j:UM-ONE [24] (playback): UM-ONE MIDI 1",
         false},
        // JACK's own hardware ports are numbered per side: capture 1 need not be playback 1.
        {"system:midi_capture_1", "system:midi_playback_1", false},
        // The program's own in-memory ports: one name for both sides.
        {"Tonewright Virtual Module", "Tonewright Virtual Module", true},
        {"Keyboard In", "Interface Out", false},
        {"Port-2", "Port", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SamePortPair(c.input, c.output), c.pair) << c.input << " / " << c.output;
}

TEST(EchoLogLine, NamesThePort) {
    EXPECT_EQ(EchoLogLine("Midi Through:Midi Through Port-0 14:0"),
              "Midi Through:Midi Through Port-0 14:0 echoes what is sent to it: its messages are "
              "not passed on");
}

// The module on input and output 0, a loopback on 1 (the same name on both sides), a keyboard
// on input 2 with no output, and a cable loop: output 2 is cabled to input 3.
class MidiThruTest : public ::testing::Test {
  protected:
    static constexpr int kModule = 0, kLoopback = 1, kKeyboard = 2, kCableIn = 3;

    MidiThruTest() : thru([this] { return now; }) {
        thru.SetPorts({"Module", "Midi Through Port-0", "Keyboard", "Interface B In"},
                      {"Module", "Midi Through Port-0", "Interface A Out"});
    }
    bool Forwards(int port, uint8_t status, uint8_t d1, uint8_t d2 = 0) {
        const TMidiThru::Decision d = thru.Receive(port, status, d1, d2, kModule);
        firstEchoes += d.FirstEcho ? 1 : 0;
        return d.Forward;
    }

    std::chrono::steady_clock::time_point now{};
    TMidiThru thru;
    int firstEchoes = 0;
};

TEST_F(MidiThruTest, NeverBackThroughThePortItCameInOn) {
    EXPECT_FALSE(thru.SendsTo(kLoopback, kLoopback));
    EXPECT_TRUE(thru.SendsTo(kLoopback, kModule));
    EXPECT_TRUE(thru.SendsTo(kKeyboard, kLoopback));
    EXPECT_TRUE(thru.SendsTo(kCableIn, 2)) << "the names do not show the cable";
    EXPECT_TRUE(thru.SendsTo(7, 0)) << "a port the lists do not hold";

    TMidiThru unset;
    EXPECT_TRUE(unset.SendsTo(0, 0));
}

// Ports that come and go: the pairs follow the new lists, a gone entry pairs with nothing,
// and what was sent is still known as the program's own when its echo comes back.
TEST_F(MidiThruTest, UpdatedListsMovePairsButKeepWhatWasSentAndTheEchoMarks) {
    thru.RecordSent(0xB0, 7, 100);
    EXPECT_FALSE(Forwards(kLoopback, 0xB0, 7, 100));
    EXPECT_EQ(firstEchoes, 1);
    thru.UpdatePorts({"Module", "Midi Through Port-0", "", "Interface B In", "Interface A Out"},
                     {"Module", "Midi Through Port-0", "", "Interface A Out"});
    EXPECT_FALSE(thru.SendsTo(4, 3)) << "the new port's own output";
    EXPECT_TRUE(thru.SendsTo(2, 2)) << "two gone entries are no pair";
    thru.RecordSent(0x90, 64, 1);
    EXPECT_FALSE(Forwards(kLoopback, 0x90, 64, 1));
    EXPECT_EQ(firstEchoes, 1) << "the loopback has echoed before: no second log line";
    EXPECT_FALSE(Forwards(kCableIn, 0xB0, 7, 100)) << "still the program's own message";
}

TEST_F(MidiThruTest, WhatTheOldRuleDropsIsStillDropped) {
    EXPECT_FALSE(thru.Receive(kKeyboard, 0xF8, 0, 0, kModule).Forward);
    EXPECT_FALSE(thru.Receive(kKeyboard, 0xFE, 0, 0, kModule).Forward);
    EXPECT_FALSE(thru.Receive(kModule, 0x90, 60, 100, kModule).Forward);
    EXPECT_FALSE(thru.Receive(kKeyboard, 0x90, 60, 100, -1).Forward);
    EXPECT_TRUE(thru.Receive(kKeyboard, 0x90, 60, 100, kModule).Forward);
}

TEST_F(MidiThruTest, TheProgramsOwnMessagesComingBackAreEchoesForOneSecond) {
    // A tree click: bank select and program change, on the module and the loopback.
    for (int port = 0; port < 2; ++port) {
        thru.RecordSent(0xB0, 0x00, 0x00);
        thru.RecordSent(0xB0, 0x20, 0x00);
        thru.RecordSent(0xC0, 0x09, 0x00);
    }
    now += 3ms;
    EXPECT_FALSE(Forwards(kLoopback, 0xB0, 0x00, 0x00));
    EXPECT_FALSE(Forwards(kLoopback, 0xB0, 0x20, 0x00));
    // The port layer may leave anything in data 2 of a two-byte message.
    EXPECT_FALSE(Forwards(kLoopback, 0xC0, 0x09, 0x55));
    EXPECT_EQ(firstEchoes, 1) << "the log says it once";
    EXPECT_FALSE(Forwards(kCableIn, 0xC0, 0x09)) << "an echo on any other input";
    EXPECT_EQ(firstEchoes, 2) << "once for each input";

    // What the loopback brings that the program did not send goes on (another program
    // playing into "Midi Through").
    EXPECT_TRUE(Forwards(kLoopback, 0xC0, 0x0A));
    EXPECT_TRUE(Forwards(kLoopback, 0x90, 0x09, 0x40)) << "same data bytes, another status";

    now += kEchoWindow - 3ms;
    EXPECT_FALSE(Forwards(kLoopback, 0xC0, 0x09)) << "one second after the send";
    now += 1ms;
    EXPECT_TRUE(Forwards(kLoopback, 0xC0, 0x09)) << "older than a second";
    EXPECT_EQ(firstEchoes, 2);
}

TEST_F(MidiThruTest, AKeyboardPlaysOnUnchangedAndItsMessagesComingBackElsewhereAreEchoes) {
    const uint8_t playing[][3] = {{0x90, 60, 100}, {0x80, 60, 64}, {0x90, 60, 100},
                                  {0x80, 60, 64},  {0xE0, 0, 64},  {0x90, 60, 100}};
    for (const auto &m : playing) {
        EXPECT_TRUE(Forwards(kKeyboard, m[0], m[1], m[2])) << "the same key again goes on";
        now += 1ms;
        // Passed on to the loopback and through the cable loop: both bring it back.
        EXPECT_FALSE(Forwards(kLoopback, m[0], m[1], m[2]));
        EXPECT_FALSE(Forwards(kCableIn, m[0], m[1], m[2]));
        now += 40ms;
    }
    EXPECT_EQ(firstEchoes, 2);
}

TEST_F(MidiThruTest, AMergeBoxFeedingItsInputWithTheKeyboardAndAnOutputIsCaughtOnceItEchoed) {
    // The cable input also carries a keyboard merged in. Until anything came back on it, a key
    // played again is a key played again.
    EXPECT_TRUE(Forwards(kCableIn, 0x90, 62, 90));
    EXPECT_TRUE(Forwards(kCableIn, 0x90, 62, 90));

    thru.RecordSent(0xC0, 0x05, 0); // a tree click comes back through the merge box
    EXPECT_FALSE(Forwards(kCableIn, 0xC0, 0x05));
    EXPECT_EQ(firstEchoes, 1);

    now += 2s;
    // Now each message passed on from there is taken back once as its echo.
    EXPECT_TRUE(Forwards(kCableIn, 0x90, 64, 90));
    EXPECT_TRUE(Forwards(kCableIn, 0x80, 64, 64));
    now += 2ms;
    EXPECT_FALSE(Forwards(kCableIn, 0x90, 64, 90));
    EXPECT_FALSE(Forwards(kCableIn, 0x80, 64, 64));
    now += 200ms;
    EXPECT_TRUE(Forwards(kCableIn, 0x90, 64, 90)) << "the key played again after its echo";
    now += 2ms;
    EXPECT_FALSE(Forwards(kCableIn, 0x90, 64, 90));
    EXPECT_EQ(firstEchoes, 1);
}

} // namespace
} // namespace tw
