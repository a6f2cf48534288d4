// The text beside each parameter slider: the value's name where the module has one
// (wave, modulation source, filter type, LFO shape, program type, on/off ...), else the number.
// Shared by the window's value labels and the command-line listing.
#pragma once

#include <optional>
#include <string>

namespace tw {

// What the value of a parameter names, as the label shows it.
enum class ValueKind {
    Number,             // the value itself
    Wave,               // a waveshape (oscillators 1-4)
    PitchModRange,      // "Off", "1 semitone" ... "2 octaves" (row 8)
    ModSource,          // a modulation source, the whole value
    ModSourceLowNibble, // a modulation source in the low nibble (Mod Source 2: value - 16)
    FilterType,
    LfoShape,
    ProgramType,
    OnOff,
    Legato, // row 273
};
// Number for a parameter number that names nothing.
ValueKind ValueKindOf(int parameterNumber);

// A choice parameter selects one of named values that have no order a mean could follow (a
// waveform, a source, a mode): every kind with names but the pitch-modulation range, whose
// names are amounts. Blending takes a choice from one sound instead of averaging it.
bool IsChoiceParameter(int parameterNumber);

// parameterNumber: parameter-table row 0-273, or 330-343 for the Mod Source 2 rows.
// value: the slider's value. deviceIndex: 0 Synth, 1 Bass II; any other index (no device
// chosen) shows the waveshapes of oscillators 1 and 2 as numbers.
//
// Returns std::nullopt where the label keeps the text it has: LegatoInit (row 273) outside 0-2.
// A value outside the names of its list shows as a number rather than reading past the list.
// A parameter number that names no parameter also shows the value as a number.
std::optional<std::string> UpdatedValueLabelText(int parameterNumber, int value, int deviceIndex);

// Always a text: where the window would keep the label's text, the value as a number.
std::string ValueLabelText(int parameterNumber, int value, int deviceIndex);

} // namespace tw
