/*
 * Builds the MIDI short messages of test playback from two fixed step tables, a melody of 16 steps
 * and a chord pattern of 32, and formats the output monitor line. Each table is built once, on
 * first use. A caller passes a 1-based step number, which NextPlayStep wraps, and the step
 * functions turn that step's note-on and note-off entries into messages on one channel. NoteOn and
 * NoteOff mask channel, note and velocity to their MIDI ranges.
 */
#include "synth/playback.h"

#include <array>

namespace tw {
namespace {

// One entry of a sequence table: a note-on or note-off of a note, with its velocity.
struct SequenceNote {
    bool on;
    uint8_t note;
    uint8_t velocity = 127;
};

using Step = std::vector<SequenceNote>;

const std::array<Step, kMelodySteps> &MelodyTable() {
    // Each step after the first sends the note-off of the sounding note before the next note-on,
    // so a repeated note such as 66 at step 2 is struck again. Step 8 plays 75 at velocity 27, and
    // step 16 only ends the last note.
    static const std::array<Step, kMelodySteps> table = {{
        {{true, 66}},
        {{false, 66}, {true, 66}},
        {{false, 66}, {true, 68}},
        {{false, 68}, {true, 70}},
        {{false, 70}, {true, 66}},
        {{false, 66}, {true, 66}},
        {{false, 66}, {true, 78}},
        {{false, 78}, {true, 75, 27}},
        {{false, 75}, {true, 73}},
        {{false, 73}, {true, 73}},
        {{false, 73}, {true, 68}},
        {{false, 68}, {true, 70}},
        {{false, 70}, {true, 71}},
        {{false, 71}, {true, 70}},
        {{false, 70}, {true, 68}},
        {{false, 68}},
    }};
    return table;
}

std::array<Step, kChordSteps> BuildChordTable() {
    // Steps not assigned below stay empty and send nothing. The bass note 49 goes on at steps 3,
    // 7, 11, 15, 19, 23, 27 and 31, and off at the step after each.
    std::array<Step, kChordSteps> table;
    auto at = [&table](int step) -> Step & { return table[static_cast<size_t>(step - 1)]; };
    at(1) = {{false, 61}, {false, 65}, {false, 68}, {true, 66}, {true, 70}, {true, 73}};
    at(3) = {{true, 49}, {false, 66}, {false, 70}, {false, 73}, {true, 65}, {true, 68}, {true, 72}};
    for (int step : {4, 8, 12, 16, 20, 24, 28})
        at(step) = {{false, 49}};
    for (int step : {7, 15, 23, 27, 31})
        at(step) = {{true, 49}};
    at(9) = {{false, 65}, {false, 68}, {false, 72}, {true, 66}, {true, 70}, {true, 73}};
    at(11) = {{true, 49}, {false, 66}, {false, 70}, {false, 73},
              {true, 63}, {true, 66},  {true, 70}};
    at(19) = {{true, 49}, {false, 63}, {false, 66}, {false, 70},
              {true, 61}, {true, 65},  {true, 68}};
    at(32) = {{false, 49}, {false, 61}, {false, 65}, {false, 68}};
    return table;
}

const std::array<Step, kChordSteps> &ChordTable() {
    static const std::array<Step, kChordSteps> table = BuildChordTable();
    return table;
}

std::vector<ShortMessage> Messages(const Step &step, uint8_t channel, uint8_t noteOffset) {
    std::vector<ShortMessage> out;
    out.reserve(step.size());
    for (const SequenceNote &n : step) {
        // The subtraction is done in 8 bits, and NoteOn or NoteOff then masks the note to seven
        // bits: melody note 66 with offset 12 becomes 54. Note-offs carry the table's velocity,
        // which is 127 unless the entry gives one.
        const auto note = static_cast<uint8_t>(n.note - noteOffset);
        out.push_back(n.on ? NoteOn(channel, note, n.velocity)
                           : NoteOff(channel, note, n.velocity));
    }
    return out;
}

void AppendHexByte(std::string &s, unsigned value) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    s += kDigits[(value >> 4) & 0x0F];
    s += kDigits[value & 0x0F];
}

bool IsUtf8Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Byte position of the code point after the first one (the line may hold any text a user or
// another writer put there, so it is cut by characters, never inside one).
size_t NextCharacter(const std::string &s, size_t pos) {
    ++pos;
    while (pos < s.size() && IsUtf8Continuation(s[pos]))
        ++pos;
    return pos;
}

size_t CharacterCount(const std::string &s) {
    size_t count = 0;
    for (char c : s)
        if (!IsUtf8Continuation(c))
            ++count;
    return count;
}

} // namespace

ShortMessage NoteOn(uint8_t channel, uint8_t note, uint8_t velocity) {
    return {static_cast<uint8_t>(0x90 | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
            static_cast<uint8_t>(velocity & 0x7F)};
}

ShortMessage NoteOff(uint8_t channel, uint8_t note, uint8_t velocity) {
    return {static_cast<uint8_t>(0x80 | (channel & 0x0F)), static_cast<uint8_t>(note & 0x7F),
            static_cast<uint8_t>(velocity & 0x7F)};
}

std::vector<ShortMessage> MelodyStepMessages(int step, uint8_t channel, uint8_t noteOffset) {
    if (step < 1 || step > kMelodySteps)
        return {};
    return Messages(MelodyTable()[static_cast<size_t>(step - 1)], channel, noteOffset);
}

std::vector<ShortMessage> ChordStepMessages(int step, uint8_t channel) {
    if (step < 1 || step > kChordSteps)
        return {};
    return Messages(ChordTable()[static_cast<size_t>(step - 1)], channel, 0);
}

int NextPlayStep(int step, int steps) {
    const int next = step + 1;
    return next > steps ? 1 : next;
}

std::vector<ShortMessage> SequenceStopNoteOffs(uint8_t channel) {
    std::vector<ShortMessage> out;
    for (uint8_t note = 66; note <= 85; ++note)
        out.push_back(NoteOff(channel, note, 0));
    return out;
}

uint8_t TTestNoteGenerator::NextNote(uint8_t noteOffset) {
    // The distribution gives 0-34, so with offset 12 the notes run from 30 to 64.
    return static_cast<uint8_t>(42 - noteOffset + spread_(engine_));
}

std::string AppendMidiOutLog(const std::string &line, int port, uint8_t status, uint8_t data1,
                             uint8_t data2) {
    std::string s = line;
    s += ' ';
    // Only the low byte of the port is shown: port 300 is logged as 2C.
    AppendHexByte(s, static_cast<unsigned>(port) & 0xFF);
    AppendHexByte(s, status);
    AppendHexByte(s, data1);
    AppendHexByte(s, data2);

    size_t start = 0;
    // Drops leading code points until at most 48 remain. Example: a 54-character line holding six
    // entries loses its first six characters.
    for (size_t count = CharacterCount(s); count > kMidiOutLogLength; --count)
        start = NextCharacter(s, start);
    s.erase(0, start);

    // A blank among the first 8 characters ends an entry cut by the trimming (or the
    // first entry's leading blank): the line then begins with a whole entry.
    size_t pos = 0;
    // Continuing that example, three hex digits of the oldest entry remain in front of a blank at
    // position 3. Erasing through that blank leaves five whole entries, 44 characters. A front
    // entry of eight whole digits has no blank in the first 8 positions, so it is kept.
    for (int i = 0; i < 8 && pos < s.size(); ++i, pos = NextCharacter(s, pos)) {
        if (s[pos] == ' ') {
            s.erase(0, pos + 1);
            break;
        }
    }
    return s;
}

} // namespace tw
