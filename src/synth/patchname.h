// The patch name the program keeps inside a patch dump. The modules have no names of their
// own; the program writes one into bytes 589-668 of the dump, which no parameter uses, so the
// name travels with the dump to the module, into .syx files and back.
//
// Name area: 40 cells of two bytes from offset 589 (0x24D); a cell holds one byte of the
// UTF-8 name, high nibble in its first byte, low nibble in its second, so every byte of the
// area stays a valid MIDI data byte. A name ends at the first code 0-31.
//
// Dumps written by an earlier layout keep the name 13 bytes lower, from offset 576 (0x240).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

constexpr std::size_t NameAreaOffset = 589;    // 0x24D, cell 0
constexpr std::size_t NameCellCount = 40;      // cells 0-39, up to offset 668
constexpr std::size_t NameMaxBytes = 39;       // cells written: 0-38; cell 39 is never written
constexpr std::size_t OldNameOffset = 576;     // 0x240, the earlier layout's cell 0
constexpr std::size_t OldNameMoveLength = 80;  // bytes 576-655 go to 589-668
constexpr std::size_t OldNameClearLength = 13; // bytes 576-588 are zeroed after the move

// Code of one cell: 16 * h + l, where a byte of 0-15 counts as its value and any larger byte
// (not a MIDI data nibble, possible only in a damaged file) counts as 15.
uint8_t DecodeNameCell(uint8_t hi, uint8_t lo);

// The name as it will be written: at most 39 bytes, cut before a UTF-8 character that would
// not fit whole.
std::string FitPatchName(const std::string &name);

// All functions below need a full dump (DumpSize bytes); for any other size they do nothing
// and return false / an empty name.

// Reads the name area: cells from 0 until a code of 31 or less or past cell 39, then blanks
// and control characters stripped at both ends.
std::string DecodePatchName(const std::vector<uint8_t> &dump);
// Writes FitPatchName(name) into cells 0-38, 00 00 after its end. Cell 39 stays untouched.
bool EncodePatchName(std::vector<uint8_t> &dump, const std::string &name);
// True when the earlier layout's cell 0 is not 00 00.
bool HasOldPlaceName(const std::vector<uint8_t> &dump);
// Moves bytes 576-655 to 589-668 (overlapping ranges, copied as a whole) and zeroes 576-588.
bool MoveOldPlaceName(std::vector<uint8_t> &dump);

} // namespace tw
