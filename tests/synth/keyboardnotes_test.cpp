/*
 * Checks the computer-keyboard and on-screen piano helpers: key letters to semitones and octave
 * shifts, click height to velocity, and note names. It also checks TKeyboardNotes, which turns
 * presses and releases from separate sources into note-on and note-off messages. A source's new
 * key replaces its old note, and a release ends the note that source started, at the pitch and on
 * the channel it started with. A note held by two sources sounds once.
 */
#include "synth/keyboardnotes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tw {

// How gmock prints a message that differs.
void PrintTo(const ShortMessage &m, std::ostream *os) {
    *os << int(m.status) << " " << int(m.data1) << " " << int(m.data2);
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Separate source ids let the mouse and each computer key hold their own note.
constexpr int kMouse = 0;
constexpr int kKeyA = 1;
constexpr int kKeyS = 2;

TEST(ComputerKeys, TwoRowsPlayAnOctaveAndTheNextCZAndXShift) {
    const char keys[] = "AWSEDFTGYHUJK";
    // Index i in the string is the semitone expected, in upper and lower case alike, and Q, Z, X
    // and the other characters give -1.
    for (int i = 0; keys[i]; ++i) {
        EXPECT_EQ(ComputerKeySemitone(keys[i]), i) << keys[i];
        EXPECT_EQ(ComputerKeySemitone(char(keys[i] - 'A' + 'a')), i) << keys[i];
    }
    for (char other : {'Q', 'Z', 'X', 'L', '1', ' '})
        EXPECT_EQ(ComputerKeySemitone(other), -1) << other;
    EXPECT_EQ(ComputerKeyOctaveShift('z'), -1);
    EXPECT_EQ(ComputerKeyOctaveShift('X'), 1);
    EXPECT_EQ(ComputerKeyOctaveShift('A'), 0);
}

TEST(KeyboardVelocity, RisesFromTheTopOfTheKeyToItsBottom) {
    // Height is measured down a key of height 80: 0 gives 1, 40 gives 64, and values past either
    // end clamp to 1 and 127.
    EXPECT_EQ(VelocityFromHeight(0, 80), 1);
    EXPECT_EQ(VelocityFromHeight(40, 80), 64);
    EXPECT_EQ(VelocityFromHeight(80, 80), 127);
    EXPECT_EQ(VelocityFromHeight(95, 80), 127);
    EXPECT_EQ(VelocityFromHeight(-3, 80), 1);
}

TEST(KeyNames, BlackKeysAndNames) {
    EXPECT_EQ(NoteName(48), "C3");
    EXPECT_EQ(NoteName(66), "F#4");
    EXPECT_TRUE(IsBlackKey(49));
    EXPECT_FALSE(IsBlackKey(52));
}

TEST(KeyboardNotes, ANoteGoesOffOnTheChannelItWentOnWithTheDevicesOffset) {
    TKeyboardNotes notes;
    // With the first note at 48, semitone 4 and the device's offset of 12 give 48 + 4 - 12 = 40,
    // the pitch the release must also name.
    EXPECT_THAT(notes.Press(kMouse, 4, 2, 12, 90), ElementsAre(NoteOn(2, 48 + 4 - 12, 90)));
    // The channel changes while the key is held: the note-off still reaches the note.
    EXPECT_THAT(notes.Release(kMouse), ElementsAre(NoteOff(2, 40, 0)));
    // A second release of the same source has nothing left to end.
    EXPECT_THAT(notes.Release(kMouse), IsEmpty());
}

TEST(KeyboardNotes, ADragMovesTheMouseNoteFromKeyToKey) {
    TKeyboardNotes notes;
    notes.Press(kMouse, 0, 0, 0, 100);
    EXPECT_THAT(notes.Press(kMouse, 0, 0, 0, 100), IsEmpty()); // still on the same key
    // Moving to semitone 1 ends note 48 before starting 49, with the new velocity.
    EXPECT_THAT(notes.Press(kMouse, 1, 0, 0, 80),
                ElementsAre(NoteOff(0, 48, 0), NoteOn(0, 49, 80)));
    EXPECT_THAT(notes.HeldSemitones(), ElementsAre(1));
}

TEST(KeyboardNotes, ANoteHeldTwiceSoundsOnceAndEndsWithTheLastHolder) {
    TKeyboardNotes notes;
    notes.Press(kMouse, 5, 0, 0, 100);
    // The second holder adds nothing, and only the last release of note 53 sends its note-off.
    EXPECT_THAT(notes.Press(kKeyA, 5, 0, 0, 100), IsEmpty());
    EXPECT_THAT(notes.Release(kMouse), IsEmpty());
    EXPECT_THAT(notes.Release(kKeyA), ElementsAre(NoteOff(0, 53, 0)));
}

TEST(KeyboardNotes, ReleaseAllEndsEveryNoteOnItsOwnChannel) {
    TKeyboardNotes notes;
    notes.Press(kKeyA, 0, 0, 0, 100);
    // Semitones 2 and 7 on channel 3 become notes 50 and 55, and ReleaseAll ends all three in no
    // set order.
    notes.Press(kKeyS, 2, 3, 0, 100);
    notes.Press(kMouse, 7, 3, 0, 100);
    EXPECT_THAT(notes.ReleaseAll(),
                UnorderedElementsAre(NoteOff(0, 48, 0), NoteOff(3, 50, 0), NoteOff(3, 55, 0)));
    EXPECT_FALSE(notes.AnySounding());
    // Nothing is left held, so a second ReleaseAll is empty.
    EXPECT_THAT(notes.ReleaseAll(), IsEmpty());
}

TEST(KeyboardNotes, OctaveShiftsStayInRangeAndKeepHeldNotes) {
    TKeyboardNotes notes;
    notes.Press(kKeyA, 0, 0, 0, 100);
    notes.ShiftOctave(1);
    // One octave up moves the first note from 48 to 60.
    EXPECT_EQ(notes.FirstNote(), 60);
    // The key let go after the shift ends the note it started.
    EXPECT_THAT(notes.Release(kKeyA), ElementsAre(NoteOff(0, 48, 0)));
    // Shifts past either end clamp: up to kKeyboardHighestFirstNote, down to 0.
    notes.ShiftOctave(10);
    EXPECT_EQ(notes.FirstNote(), kKeyboardHighestFirstNote);
    notes.ShiftOctave(-20);
    EXPECT_EQ(notes.FirstNote(), 0);
    // Below note 0 with the Bass II's offset: nothing is sent, nothing held.
    EXPECT_THAT(notes.Press(kMouse, 3, 0, 12, 100), IsEmpty());
    // The refused press (0 + 3 - 12 = -9) leaves no note held.
    EXPECT_FALSE(notes.AnySounding());
}

} // namespace
} // namespace tw
