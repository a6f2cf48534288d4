#pragma once
// What the MIDI drivers have to say that is no failure of an operation: RtMidi's warnings
// ("JACK server not running?"), and the lines ALSA's and JACK's own libraries would print on
// the terminal. They are kept here instead; the window shows them in its MIDI logs. A failure
// the user must act on still ends in a result code (TMidiDevices::LastResult) as before.

#include <string>
#include <vector>

namespace tw {

enum class MidiLogSide { Input, Output };

struct TMidiLogLine {
    MidiLogSide Side = MidiLogSide::Input;
    std::string Text;
};

// The most lines kept until they are taken; older ones are dropped first.
inline constexpr size_t kMidiLogLimit = 500;

// Any thread, a driver's own included. Surrounding blanks and blank lines are dropped; a text
// of several lines becomes one line each.
void AddMidiLogLine(MidiLogSide side, const std::string &text);
// The lines added since the last call, oldest first.
std::vector<TMidiLogLine> TakeMidiLogLines();

} // namespace tw
