// The module's vocabulary: value names, slider hints and the names of the ROM patches.
//
// Every table is constant and lives for the whole run. Texts are UTF-8; a few Bass II ROM
// names contain U+2018 (left single quotation mark), and the hint of rows 141 and 153 holds a
// carriage return ("\r") as its line break.
//
// Lookups never read outside a table: an index outside a list gives an empty string, so a
// number typed by the user or decoded from a damaged dump is safe to pass.
//
// Device index: 0 is the Spectrum Synth, 1 the Spectrum Bass II (the items of the device box).
#pragma once

#include <string>

namespace tw {

// Wave names of one device: 124 for the Synth (0-123), 78 for the Bass II (0-77).
// WaveNameCount gives 0 for any other device index.
int WaveNameCount(int deviceIndex);
const std::string &WaveName(int deviceIndex, int wave);

// Pitch-modulation ranges, 0 "Off" to 13 "2 octaves" (14 entries).
int PitchModRangeCount();
const std::string &PitchModRangeName(int value);

// Modulation sources, 0 "Off" to 15 "MIDI Expression Controller (#11)" (16 entries).
// A Mod Source 2 value (16-31) names source value - 16.
int ModSourceCount();
const std::string &ModSourceName(int value);

// Filter types 0-3.
int FilterTypeCount();
const std::string &FilterTypeName(int value);

// LFO shapes 0-4.
int LfoShapeCount();
const std::string &LfoShapeName(int value);

// Program types 0-4.
int ProgramTypeCount();
const std::string &ProgramTypeName(int value);

// Slider hint of parameter-table row 0-273 (274 entries; "X" for a reserved row).
int ParameterHintCount();
const std::string &ParameterHint(int row);

// Slider hint of Mod Source 2 row 0-13 (14 entries).
int ModSource2HintCount();
const std::string &ModSource2Hint(int row);

// ROM patches are numbered 64-255; each device has 192 names, indexed by the patch number
// itself. Any other patch number (RAM patches 0-63 included) or device index gives "".
constexpr int kFirstRomPatch = 64;
constexpr int kLastRomPatch = 255;
int RomPatchNameCount(int deviceIndex);
const std::string &RomPatchName(int deviceIndex, int patch);

} // namespace tw
