#pragma once
// What a patch sheet and a bank list say, before any format: a sheet lists every parameter of
// a patch by page and section as the window groups them (parametergroups.h), each with the
// value its value box shows and the text its value label shows; a sheet of two patches lists
// only the parameters whose values differ, side by side. A bank list gives the presets of a
// bank with their names and kinds. The writers (sheetwriters.h, and the PDF library) only lay
// these out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// One side's value of a parameter.
struct SheetValue {
    int value = 0;          // the decoded value, as the row's value box shows it
    std::string text;       // the value label: "Sawtooth", "Off", "12"
    bool atDefault = false; // the value a row's control holds before any patch is shown
};

struct SheetRow {
    int number = 0;          // parameter number: 0-273, or 330
    std::string name;        // the row's caption in the window
    std::string description; // the parameter's description (the caption's hint)
    SheetValue value;
    std::optional<SheetValue> other; // the second patch's, on a sheet of two
};

struct SheetSection {
    std::string page;
    std::string title;
    std::vector<SheetRow> rows;
};

// What the top of a sheet says about one patch. Texts are shown as they are, after
// ReadableText (bytes that are not UTF-8 read as code page 1252, control characters replaced).
struct SheetPatch {
    std::string name;   // "" for a patch without one
    std::string source; // where it came from: "lead.syx", "bank.syx, dump 12", "RAM preset 5"
};

struct PatchSheet {
    std::string device; // "Spectrum Synth", "Spectrum Bass II"
    std::string date;   // the day the sheet was made, "YYYY-MM-DD"
    SheetPatch patch;
    std::optional<SheetPatch> other; // the second patch of a sheet of two
    // A sheet of one patch: every section with every row. A sheet of two: the rows whose
    // values differ, sections without such rows left out.
    std::vector<SheetSection> sections;

    size_t RowCount() const;
};

// The value a parameter's control holds before any patch is shown: 0 brought into the
// parameter's range (16 for the Mod Source 2 parameters). Rows at it are shown lighter.
int DefaultParameterValue(int parameterNumber);

// What the window's row shows for parameter 0-273 or 330 of a whole dump on a device: the
// value box's value and the value label's text (of the slider's value, kept in range).
SheetValue SheetValueOf(const std::vector<uint8_t> &dump, int parameterNumber, int deviceIndex);

// The sheet of one patch; the dump must be a whole dump (DumpSize bytes) for the device.
PatchSheet MakePatchSheet(const std::vector<uint8_t> &dump, int deviceIndex,
                          const SheetPatch &patch, const std::string &date);
// The sheet of two patches of the same device: the parameters whose values differ.
PatchSheet MakeComparedSheet(const std::vector<uint8_t> &dump, const SheetPatch &patch,
                             const std::vector<uint8_t> &otherDump, const SheetPatch &other,
                             int deviceIndex, const std::string &date);

// ---- Bank lists ---------------------------------------------------------------------------

struct BankEntry {
    int number = 0;                 // the preset, 0-63 in a bank of the module
    bool filled = false;            // false: no dump in this place (a preset not downloaded)
    std::string name;               // the name kept in the dump, "" for none
    std::vector<std::string> kinds; // from the collection where the sound is known there
};

struct BankList {
    std::string device;
    std::string source; // "bank.syx", "RAM presets of the module"
    std::string date;
    std::vector<BankEntry> entries;
};

// One entry per dump, numbered from 0 in their order; an empty or partial dump gives an
// entry that is not filled. kinds, where given, holds the kinds of dump i at i (shorter is
// fine: the rest have none).
BankList MakeBankList(const std::vector<std::vector<uint8_t>> &dumps, int deviceIndex,
                      const std::string &source, const std::string &date,
                      const std::vector<std::vector<std::string>> &kinds = {});

// "Spectrum Synth", "Spectrum Bass II"; "" for another index.
std::string SheetDeviceName(int deviceIndex);

} // namespace tw
