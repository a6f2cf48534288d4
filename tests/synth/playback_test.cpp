#include "synth/playback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace tw {
namespace {

using Msgs = std::vector<ShortMessage>;

TEST(MelodyStep, BytesOfTheEdgeStepsOnBothDevices) {
    struct Case {
        int step;
        uint8_t channel;
        uint8_t noteOffset;
        Msgs expected;
    };
    const std::vector<Case> cases = {
        {1, 0, 0, {{0x90, 66, 127}}},
        {1, 0, 12, {{0x90, 54, 127}}}, // the Bass II plays it an octave down
        {2, 3, 0, {{0x83, 66, 127}, {0x93, 66, 127}}},
        {8, 0, 12, {{0x80, 66, 127}, {0x90, 63, 27}}}, // the quiet note of the melody
        {16, 15, 0, {{0x8F, 68, 127}}},
        {0, 0, 0, {}},
        {17, 0, 0, {}},
        {-1, 0, 0, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MelodyStepMessages(c.step, c.channel, c.noteOffset), c.expected)
            << "step " << c.step;
}

TEST(ChordStep, BytesOfListedAndSilentSteps) {
    EXPECT_EQ(ChordStepMessages(1, 2), (Msgs{{0x82, 61, 127},
                                             {0x82, 65, 127},
                                             {0x82, 68, 127},
                                             {0x92, 66, 127},
                                             {0x92, 70, 127},
                                             {0x92, 73, 127}}));
    EXPECT_EQ(ChordStepMessages(4, 0), (Msgs{{0x80, 49, 127}}));
    EXPECT_EQ(ChordStepMessages(31, 0), (Msgs{{0x90, 49, 127}}));
    EXPECT_EQ(ChordStepMessages(32, 0),
              (Msgs{{0x80, 49, 127}, {0x80, 61, 127}, {0x80, 65, 127}, {0x80, 68, 127}}));
    for (int step : {2, 5, 6, 10, 13, 30, 0, 33})
        EXPECT_TRUE(ChordStepMessages(step, 0).empty()) << step;
}

// Plays one whole cycle and follows which notes sound: a fault in either table shows as a
// note switched on twice, switched off while silent (apart from the chord cycle's opening
// note-offs, which end the last chord of the cycle before), or still sounding at the end.
template <class StepFn>
std::set<int> SoundingAfterCycles(int steps, int cycles, StepFn stepMessages,
                                  std::vector<std::string> &faults) {
    std::set<int> sounding;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        for (int step = 1; step <= steps; ++step) {
            for (const ShortMessage &m : stepMessages(step)) {
                const bool on = (m.status & 0xF0) == 0x90;
                if (on && !sounding.insert(m.data1).second)
                    faults.push_back("note " + std::to_string(m.data1) + " on twice at step " +
                                     std::to_string(step));
                if (!on && sounding.erase(m.data1) == 0 && !(steps == kChordSteps && step == 1))
                    faults.push_back("note " + std::to_string(m.data1) +
                                     " off while silent at step " + std::to_string(step));
            }
        }
    }
    return sounding;
}

TEST(TestSequences, EveryCycleEndsWithAllNotesOff) {
    std::vector<std::string> faults;
    EXPECT_TRUE(SoundingAfterCycles(
                    kMelodySteps, 2, [](int s) { return MelodyStepMessages(s, 0, 12); }, faults)
                    .empty());
    EXPECT_TRUE(SoundingAfterCycles(
                    kChordSteps, 2, [](int s) { return ChordStepMessages(s, 0); }, faults)
                    .empty());
    EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST(TestSequences, StepCounterWrapsAfterTheLastStep) {
    struct Case {
        int step, steps, next;
    };
    for (const Case &c : std::vector<Case>{
             {0, 16, 1}, {1, 16, 2}, {15, 16, 16}, {16, 16, 1}, {16, 32, 17}, {32, 32, 1}})
        EXPECT_EQ(NextPlayStep(c.step, c.steps), c.next) << c.step << " of " << c.steps;
}

TEST(TestSequences, StopSendsNoteOffsOf66To85WithVelocity0) {
    const Msgs offs = SequenceStopNoteOffs(3);
    ASSERT_EQ(offs.size(), 20u);
    for (size_t i = 0; i < offs.size(); ++i)
        EXPECT_EQ(offs[i], (ShortMessage{0x83, uint8_t(66 + i), 0}));
}

TEST(TestNote, CoversTheDeviceRangeAndRepeatsFromRunToRun) {
    for (uint8_t offset : {uint8_t{0}, uint8_t{12}}) {
        TTestNoteGenerator generator;
        TTestNoteGenerator again;
        std::map<int, int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int note = generator.NextNote(offset);
            ASSERT_EQ(note, again.NextNote(offset));
            ++seen[note];
        }
        EXPECT_EQ(seen.begin()->first, 42 - offset);
        EXPECT_EQ(seen.rbegin()->first, 76 - offset);
        EXPECT_EQ(seen.size(), 35u); // every note of the range comes up
    }
}

TEST(MidiOutLog, FirstEntryOnAnEmptyLine) {
    EXPECT_EQ(AppendMidiOutLog("", 1, 0x90, 0x3F, 0x7F), "01903F7F");
}

TEST(MidiOutLog, KeepsTheLastFiveWholeEntries) {
    std::string line;
    std::vector<std::string> entries;
    for (int i = 0; i < 12; ++i) {
        line = AppendMidiOutLog(line, i % 3, 0x92, static_cast<uint8_t>(40 + i), 0x7F);
        ASSERT_LE(line.size(), kMidiOutLogLength);
        char entry[9];
        std::snprintf(entry, sizeof entry, "%02X92%02X7F", i % 3, 40 + i);
        entries.push_back(entry);
        std::string expected;
        for (size_t k = entries.size() > 5 ? entries.size() - 5 : 0; k < entries.size(); ++k)
            expected += (expected.empty() ? "" : " ") + entries[k];
        EXPECT_EQ(line, expected) << "after entry " << i;
    }
}

TEST(MidiOutLog, AnotherWritersTextIsPushedOutFromTheFront) {
    // A long line whose first blank lies beyond the eighth character keeps its cut text.
    EXPECT_EQ(AppendMidiOutLog("SysEx SYSEXstr_DumpRequest_All_64_RAMpatches", 0, 0x90, 0x40, 0x7F),
              "SYSEXstr_DumpRequest_All_64_RAMpatches 0090407F");
    EXPECT_EQ(
        AppendMidiOutLog("Program-Change 12345678901234567890123456789012345", 0, 0x80, 0x40, 0),
        "12345678901234567890123456789012345 00804000");
    // A blank among the first eight characters ends a cut entry: the text before it goes.
    EXPECT_EQ(AppendMidiOutLog("MIDI Out", 0, 0x80, 0x40, 0), "Out 00804000");
}

TEST(MidiOutLog, NeverCutsInsideAMultiByteCharacter) {
    std::string umlauts;
    for (int i = 0; i < 13; ++i)
        umlauts += "äöü";
    // 42 characters (84 bytes) and an entry: the three characters in front are cut whole.
    EXPECT_EQ(AppendMidiOutLog("äöü" + umlauts, 0, 0x90, 0x40, 0x7F), umlauts + " 0090407F");
}

} // namespace
} // namespace tw
