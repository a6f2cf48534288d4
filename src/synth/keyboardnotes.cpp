/*
 * Maps computer keys and click heights to notes and velocities, and tracks which source holds
 * which note so that note-ons and note-offs stay paired. Press and Release return the messages to
 * send and do not send them. Each held_ entry keeps the source, the drawn key, the channel and the
 * note as sent. ShiftOctave changes only firstNote_, so a held note still goes off where it went
 * on.
 */
#include "synth/keyboardnotes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace tw {

namespace {
constexpr char kPlayingKeys[] = "AWSEDFTGYHUJK";
constexpr std::array<const char *, 12> kNoteNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                     "F#", "G",  "G#", "A",  "A#", "B"};
} // namespace

int ComputerKeySemitone(char key) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    // A key's position in the playing-key string is its semitone, so 'e' or 'E', at position 3,
    // gives 3.
    for (int i = 0; kPlayingKeys[i]; ++i)
        if (kPlayingKeys[i] == upper)
            return i;
    return -1;
}

int ComputerKeyOctaveShift(char key) {
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    return upper == 'Z' ? -1 : upper == 'X' ? 1 : 0;
}

uint8_t VelocityFromHeight(double y, double height) {
    if (height <= 0)
        return 127;
    const double share = std::clamp(y / height, 0.0, 1.0);
    // Maps 0..1 onto 1..127: a click halfway down a key 40 high gives share 0.5, lround(63) = 63,
    // so velocity 64.
    return static_cast<uint8_t>(1 + std::lround(126 * share));
}

bool IsBlackKey(int note) {
    // The double modulo keeps negative notes in 0-11: -1 gives 11.
    switch (((note % 12) + 12) % 12) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

std::string NoteName(int note) {
    const int octave = note / 12 - 1;
    return std::string(kNoteNames[static_cast<size_t>(((note % 12) + 12) % 12)]) +
           std::to_string(octave);
}

void TKeyboardNotes::ShiftOctave(int octaves) {
    firstNote_ =
        std::clamp(firstNote_ + 12 * octaves, kKeyboardLowestFirstNote, kKeyboardHighestFirstNote);
}

bool TKeyboardNotes::Sounds(uint8_t channel, uint8_t note) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Held &h) { return h.channel == channel && h.note == note; });
}

std::vector<ShortMessage> TKeyboardNotes::Press(int source, int semitone, uint8_t channel,
                                                uint8_t noteOffset, uint8_t velocity) {
    const int key = firstNote_ + semitone;
    // Example: first note 48, semitone 7 and offset 12 give drawn key 55 and sent note 43.
    const int sent = key - noteOffset;
    if (sent < 0 || sent > 127)
        return {};
    const auto own =
        std::find_if(held_.begin(), held_.end(), [&](const Held &h) { return h.source == source; });
    if (own != held_.end() && own->key == key && own->channel == channel)
        return {};
    // The source's previous note is released first, so a drag onto the next key yields its
    // note-off, if due, before the new note-on.
    std::vector<ShortMessage> messages = Release(source);
    const auto note = static_cast<uint8_t>(sent);
    if (!Sounds(channel, note))
        messages.push_back(NoteOn(channel, note, std::clamp<uint8_t>(velocity, 1, 127)));
    held_.push_back({source, key, channel, note});
    return messages;
}

std::vector<ShortMessage> TKeyboardNotes::Release(int source) {
    const auto own =
        std::find_if(held_.begin(), held_.end(), [&](const Held &h) { return h.source == source; });
    if (own == held_.end())
        return {};
    const Held gone = *own;
    held_.erase(own);
    // While another entry holds the same channel and note, that note keeps sounding.
    if (Sounds(gone.channel, gone.note))
        return {};
    return {NoteOff(gone.channel, gone.note, 0)};
}

std::vector<ShortMessage> TKeyboardNotes::ReleaseAll() {
    std::vector<ShortMessage> messages;
    // Each Release erases one entry, so the loop ends; a shared note gets its note-off only when
    // its last holder goes.
    while (!held_.empty()) {
        const std::vector<ShortMessage> off = Release(held_.front().source);
        messages.insert(messages.end(), off.begin(), off.end());
    }
    return messages;
}

std::vector<int> TKeyboardNotes::HeldSemitones() const {
    std::vector<int> keys;
    for (const Held &h : held_)
        keys.push_back(h.key - firstNote_);
    return keys;
}

} // namespace tw
