#pragma once
// Test playback: the note of "send MIDI Note", the melody and chord sequences the two timers
// step through, and the output monitor line the test notes are logged to. The window only
// sends what these return on each open output port.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tw {

struct ShortMessage {
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
    bool operator==(const ShortMessage &) const = default;
};

inline constexpr int kMelodySteps = 16;
inline constexpr int kChordSteps = 32;
inline constexpr int kMelodyIntervalMs = 250;
inline constexpr int kChordIntervalMs = 120;
// How long the test note sounds before its note-off.
inline constexpr int kTestNoteLengthMs = 270;
// Pause on each port between the note-offs of a stopped sequence and All Sound Off.
inline constexpr int kSequenceStopPauseMs = 100;
// The output monitor line keeps at most this many characters.
inline constexpr size_t kMidiOutLogLength = 48;

ShortMessage NoteOn(uint8_t channel, uint8_t note, uint8_t velocity);
ShortMessage NoteOff(uint8_t channel, uint8_t note, uint8_t velocity);

// The messages of melody step 1-16 in sending order, every note lowered by the device's
// note offset (12 on the Bass II sounds the melody in the module's range). Any other step
// sends nothing.
std::vector<ShortMessage> MelodyStepMessages(int step, uint8_t channel, uint8_t noteOffset);

// The messages of chord step 1-32 in sending order; the chords are not transposed. Steps
// without a change, and steps outside 1-32, send nothing.
std::vector<ShortMessage> ChordStepMessages(int step, uint8_t channel);

// The step after this one in a sequence of `steps` steps: one up, back to 1 after the last.
int NextPlayStep(int step, int steps);

// What a stopped sequence sends on each port before its pause: note-offs (velocity 0) of
// notes 66 to 85, rising. All Sound Off and System Reset follow after the pause.
std::vector<ShortMessage> SequenceStopNoteOffs(uint8_t channel);

// The notes of "send MIDI Note": 42 - noteOffset to 76 - noteOffset, uniformly. The
// generator starts from the same seed in every run, so a run plays the same notes.
class TTestNoteGenerator {
  public:
    uint8_t NextNote(uint8_t noteOffset);

  private:
    std::mt19937 engine_{1u};
    std::uniform_int_distribution<int> spread_{0, 34};
};

// The output monitor line after logging one message on a port: a blank and port, status,
// data 1 and data 2 as two upper-case hexadecimal digits each are appended, the line is cut
// from the front to 48 characters, and a cut entry at its front is removed, so the line
// shows the last five entries whole.
std::string AppendMidiOutLog(const std::string &line, int port, uint8_t status, uint8_t data1,
                             uint8_t data2);

} // namespace tw
