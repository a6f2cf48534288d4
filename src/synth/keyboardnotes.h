#pragma once
// The notes of the on-screen keyboard: which MIDI note each key plays, the velocity of a
// click, the computer keys that play it, and the notes sounding now, so that every note that
// went on goes off again on the channel it went on.
//
// A note is held by a source: the mouse, or one key of the computer. The same note held by
// two sources sounds once and goes off when the last lets go.

#include <cstdint>
#include <string>
#include <vector>

#include "synth/playback.h"

namespace tw {

inline constexpr int kKeyboardOctaves = 3;
inline constexpr int kKeyboardKeys = 12 * kKeyboardOctaves;
// The strip's lowest C at start (MIDI note 48, C3) and the range it can be shifted in: the
// highest key stays at most 127.
inline constexpr int kKeyboardFirstNote = 48;
inline constexpr int kKeyboardLowestFirstNote = 0;
inline constexpr int kKeyboardHighestFirstNote = 84;

// The semitone above the strip's lowest C that a computer key plays: A W S E D F T G Y H U J K
// give 0 to 12 (the white and black keys of an octave and the next C); -1 for any other key.
// Upper and lower case alike.
int ComputerKeySemitone(char key);
// Z lowers the strip by an octave, X raises it; 0 for any other key.
int ComputerKeyOctaveShift(char key);

// The velocity of a click at height y on a key `height` high: 1 at its top, 127 at its
// bottom, where a key is struck hardest.
uint8_t VelocityFromHeight(double y, double height);

// True for the black keys (C#, D#, F#, G#, A#) of a note.
bool IsBlackKey(int note);
// "C3" for 48, "F#4" for 66 (C4 is 60).
std::string NoteName(int note);

class TKeyboardNotes {
  public:
    // The strip's lowest C (a multiple of 12 in the shift range).
    int FirstNote() const { return firstNote_; }
    // Shifts the strip by whole octaves within its range; notes held go on sounding until
    // their sources let go.
    void ShiftOctave(int octaves);

    // Source `source` holds the key `semitone` above the strip's lowest C: the note-on of
    // (that note - noteOffset) on `channel`, after the note-off of another note the source
    // held (a drag onto the next key). Nothing where the source holds that note already, where
    // another source sounds it, or where the note lies outside 0-127.
    std::vector<ShortMessage> Press(int source, int semitone, uint8_t channel, uint8_t noteOffset,
                                    uint8_t velocity);
    // The source lets go: the note-off of its note, unless another source still holds it.
    std::vector<ShortMessage> Release(int source);
    // Every source lets go: one note-off for every note sounding, on its own channel.
    std::vector<ShortMessage> ReleaseAll();

    // The keys held now as semitones above the strip's lowest C (outside 0-35 for a key held
    // across an octave shift), for drawing the keys down.
    std::vector<int> HeldSemitones() const;
    bool AnySounding() const { return !held_.empty(); }

  private:
    struct Held {
        int source;
        int key; // the note of the key as drawn, before the note offset
        uint8_t channel;
        uint8_t note; // as sent
    };
    bool Sounds(uint8_t channel, uint8_t note) const;

    int firstNote_ = kKeyboardFirstNote;
    std::vector<Held> held_;
};

} // namespace tw
