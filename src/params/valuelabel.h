// The text beside each parameter slider: the value's name where the module has one
// (wave, modulation source, filter type, LFO shape, program type, on/off ...), else the number.
// Shared by the window's value labels and the command-line listing.
#pragma once

#include <optional>
#include <string>

namespace tw {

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
