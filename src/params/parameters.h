// The parameter tables of the Spectrum Synth and Spectrum Bass II: what each byte pair of a
// single-patch dump means, and how its value is read.
//
// A patch is a row of 274 one-byte parameters, carried from dump offset 9 as nibble pairs
// (high nibble first, each in the low four bits of its byte). One table serves both devices;
// only the waveshape rows have a device-dependent maximum. A second table of 14 rows names the
// "Mod Source 2" parameters, which parameter-change messages address as 330-343 but which
// have no byte of their own in a dump (row 0's selection rides in the high nibble of row 9).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw {

struct TParameterRec {
    const char *Name;        // short identifier; not unique ("Reserved", envelope names)
    const char *Description; // caption and hint of the row
    int8_t Min;
    uint16_t Max;
};

constexpr int ParameterCount = 274;
constexpr int ModSource2Count = 14;

// Row i of ParameterTable is parameter i of a dump and has parameter number i.
extern const std::array<TParameterRec, ParameterCount> ParameterTable;
// Row r of ModSource2Table has parameter number 330 + r; its values run 16-31.
extern const std::array<TParameterRec, ModSource2Count> ModSource2Table;

constexpr uint16_t ModSource2FirstNumber = 330;

// Parameter number of a parameter-table row (the row itself).
constexpr uint16_t ParameterNumber(int row) {
    return static_cast<uint16_t>(row);
}
// Parameter number of a Mod Source 2 row.
constexpr uint16_t ModSource2ParameterNumber(int row) {
    return static_cast<uint16_t>(ModSource2FirstNumber + row);
}

// The row a parameter number names: nullptr for 274-329 and anything past 343.
const TParameterRec *ParameterByNumber(int parameterNumber);
// True for 0-273 and 330-343.
bool IsParameterNumber(int parameterNumber);

// Offset of the high-nibble byte of parameter row 0-273 in a stored dump (offset 0 is F0);
// the low-nibble byte follows it. The parameter area covers offsets 9-556.
constexpr std::size_t FirstParameterOffset = 9;
constexpr std::size_t DumpOffset(int row) {
    return FirstParameterOffset + 2 * static_cast<std::size_t>(row);
}

// The signed value of a nibble pair, hi being the byte at the lower offset. The upper four
// bits of both bytes are ignored: 1A 05 gives 0xA5 = -91.
constexpr int8_t NibblePairToShortint(uint8_t hi, uint8_t lo) {
    return static_cast<int8_t>(static_cast<uint8_t>(((hi & 0x0F) << 4) | (lo & 0x0F)));
}

// Value of a four-character nibble text such as "0E08" (-24): characters 2 and 4 are read as
// hexadecimal digits (either case), characters 1 and 3 are not looked at.
// TryNibbleStrToShortint gives std::nullopt for a text of another length or a character 2 or 4
// that is no hexadecimal digit; NibbleStrToShortint gives 0 then.
std::optional<int8_t> TryNibbleStrToShortint(const std::string &text);
int8_t NibbleStrToShortint(const std::string &text);

// True when the dump holds both bytes of parameter row 0-273.
bool HasParameter(const std::vector<uint8_t> &dump, int row);

// Value of parameter row 0-273 of a stored dump, as decoded, before any clamping to the row's
// range. A row outside 0-273 or a dump too short to hold it gives 0.
int8_t ParameterValue(const std::vector<uint8_t> &dump, int row);

// Writes a value into parameter row 0-273 as a clean nibble pair (upper bits zero).
// Returns false and leaves the dump untouched when the row or its bytes do not exist.
bool SetParameterValue(std::vector<uint8_t> &dump, int row, int8_t value);

// The program type ("ProgType"): which oscillator pairs the patch plays.
constexpr int ProgramTypeRow = 169;

// --- Modulation-source bytes ---------------------------------------------------------------

// Row 9 ("Osc1ModS") holds two selections: Mod Source 1 in the low nibble of its value byte,
// and Mod Source 2 of second-table row 0 in the high nibble, stored as value - 16.
constexpr int CoupledModSourceRow = 9;
constexpr int CoupledModSource2Row = 0;

// Rows read from their low nibble only: the other Mod Source 1 rows and the sample-start
// modulation sources. Row 9 also shows its low nibble but is kept apart (CoupledModSourceRow).
constexpr std::array<int, 13> ModSource1Rows = {13,  26,  30,  35,  69,  145, 157,
                                                188, 192, 205, 209, 213, 218};
constexpr std::array<int, 4> SampleStartModRows = {5, 22, 184, 201};
bool IsLowNibbleRow(int row); // true for the 17 rows above, false for row 9

// Mod Source 1 and Mod Source 2 (16-31) of a value byte of row 9. The high nibble is taken
// from the byte, not shifted out of the signed value: byte C5 gives 5 and 28.
constexpr int ModSource1OfValue(int8_t value) {
    return static_cast<uint8_t>(value) & 0x0F;
}
constexpr int ModSource2OfValue(int8_t value) {
    return (static_cast<uint8_t>(value) >> 4) + 16;
}

// Main-table row that selects Mod Source 1 for the destination of second-table row r
// (0-13); -1 outside. Row 0's partner is 9.
constexpr std::array<int, ModSource2Count> ModSource2PartnerRows = {
    9, 26, 13, 30, 35, 69, 145, 157, 188, 205, 192, 209, 218, 213};
int ModSource2PartnerRow(int modSource2Row);
// Second-table row whose partner is main-table row `row`, or -1.
int ModSource2RowOfPartner(int row);

// The value a row's control takes from a stored dump, before clamping: the low nibble for
// the low-nibble rows and row 9, the whole value otherwise. 0 where ParameterValue gives 0.
int ControlValueFromDump(const std::vector<uint8_t> &dump, int row);
// Mod Source 2 of second-table row 0 (16-31) as a dump carries it in row 9; 16 where the dump
// does not hold row 9. The other 13 Mod Source 2 selections are not read from a dump.
int ModSource2ValueFromDump(const std::vector<uint8_t> &dump);

// Writes Mod Source 2 of second-table row 0 (16-31) into the high nibble of row 9, keeping
// Mod Source 1. Returns false, dump untouched, for a value outside 16-31 or a short dump.
bool SetModSource2InDump(std::vector<uint8_t> &dump, int value);

// --- Ranges ----------------------------------------------------------------------------------

// The waveshape rows of the four oscillators. Their table maximum 123 is the Synth's; the
// Bass II has 78 waves, so its sliders stop at 77.
constexpr std::array<int, 4> WaveshapeRows = {0, 17, 179, 196};
constexpr uint16_t SynthWaveshapeMax = 123;
constexpr uint16_t BassWaveshapeMax = 77;
bool IsWaveshapeRow(int row);

// Slider maximum of parameter row 0-273 on a device (0 Synth, 1 Bass II; any other index
// keeps the table's maximum). 0 for a row outside the table.
int RowMax(int row, int deviceIndex);

// A decoded value brought into the range of a control: Min to Max of the row (RowMax for the
// device), as the slider shows it. The value edit shows the decoded value unclamped.
int ClampToRow(int row, int value, int deviceIndex);
// The same for parameter numbers, Mod Source 2 rows included (330-343 clamp to 16-31).
// A number that names no parameter gives the value back unchanged.
int ClampToParameter(int parameterNumber, int value, int deviceIndex);

// --- Slider values ---------------------------------------------------------------------------

// The 22 rows named "Reserved": their sliders are hidden, so they are never edited.
bool IsReservedRow(int row);

// What the slider of a parameter number shows for a stored dump on a device: for rows 0-273
// ControlValueFromDump brought into the row's range (ClampToRow); for 330 (Mod Source 2 of
// second-table row 0) the high nibble of row 9 plus 16. std::nullopt for 331-343, which have
// no place in a dump, for a number that names nothing, and for a dump too short for the row.
std::optional<int> SliderValueInDump(const std::vector<uint8_t> &dump, int parameterNumber,
                                     int deviceIndex);

// Writes a slider value into a dump: the low nibble of row 9 and of the other low-nibble rows
// (their high nibble is not the slider's and stays), the high nibble of row 9 for 330, the
// whole value byte of every other row. Returns false, dump untouched, for a value outside the
// table range of the parameter and where SliderValueInDump has none.
bool SetSliderValueInDump(std::vector<uint8_t> &dump, int parameterNumber, int value);

} // namespace tw
