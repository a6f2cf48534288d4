/*
 * Builds what patch sheets and bank lists say, from dump bytes. SectionsOf walks the grouped
 * parameter sections, keeps each parameter a filter accepts, and has a fill callback set the row's
 * values. A sheet of one patch keeps every parameter. A sheet of two keeps only those whose
 * decoded values differ and fills both sides. A bank list reads the name of each whole dump. Names
 * and sources pass through ReadableText before they are stored.
 */
#include "sheets/patchsheet.h"

#include "files/codepage.h"
#include "params/parameterlayout.h"
#include "params/parameters.h"
#include "params/valuelabel.h"
#include "sheets/parametergroups.h"
#include "synth/devices.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

namespace tw {

namespace {

const TParameterRec &RecordOf(int parameterNumber) {
    // The numbers passed in come from ParameterSections; the result is dereferenced straight away.
    return *ParameterByNumber(parameterNumber);
}

std::string CaptionOf(int parameterNumber) {
    // Numbers below ParameterCount are row numbers. Higher ones are Mod Source 2 numbers, whose
    // caption is found by their offset from ModSource2FirstNumber.
    return parameterNumber < ParameterCount
               ? ParameterRowCaption(parameterNumber)
               : ModSource2RowCaption(parameterNumber - ModSource2FirstNumber);
}

SheetPatch Readable(const SheetPatch &patch) {
    return {ReadableText(patch.name), ReadableText(patch.source)};
}

// The sections with their rows; keep decides which parameters a sheet lists.
template <typename Keep, typename Fill>
std::vector<SheetSection> SectionsOf(const Keep &keep, const Fill &fill) {
    std::vector<SheetSection> sections;
    for (const ParameterSection &group : ParameterSections()) {
        // A section is added only once it holds a kept row, so a sheet of two leaves out sections
        // with no differences.
        SheetSection section{group.page, group.title, {}};
        for (int number : group.numbers) {
            if (!keep(number))
                continue;
            SheetRow row;
            row.number = number;
            row.name = CaptionOf(number);
            row.description = RecordOf(number).Description;
            fill(row);
            section.rows.push_back(std::move(row));
        }
        if (!section.rows.empty())
            sections.push_back(std::move(section));
    }
    return sections;
}

// The name kept in a dump, read as the window reads it (a name at the older place counts).
std::string NameInDump(const std::vector<uint8_t> &dump) {
    // A dump with no name at the older place is read as it is. Otherwise the name is moved in a
    // copy, so the caller's dump stays unchanged.
    if (!HasOldPlaceName(dump))
        return DecodePatchName(dump);
    std::vector<uint8_t> moved = dump;
    MoveOldPlaceName(moved);
    return DecodePatchName(moved);
}

} // namespace

size_t PatchSheet::RowCount() const {
    // Adds up the rows of all sections; an empty sheet gives 0.
    size_t count = 0;
    for (const SheetSection &section : sections)
        count += section.rows.size();
    return count;
}

int DefaultParameterValue(int parameterNumber) {
    return ClampToParameter(parameterNumber, 0, -1);
}

SheetValue SheetValueOf(const std::vector<uint8_t> &dump, int parameterNumber, int deviceIndex) {
    SheetValue v;
    if (parameterNumber < ParameterCount) {
        // The value box shows the decoded value. The label instead describes the slider value,
        // which is first brought into the row's range for the device, so the two can differ when a
        // dump holds a value out of range.
        v.value = ParameterValue(dump, parameterNumber);
        const int slider =
            ClampToRow(parameterNumber, ControlValueFromDump(dump, parameterNumber), deviceIndex);
        v.text = ValueLabelText(parameterNumber, slider, deviceIndex);
    } else {
        // Mod Source 2 of oscillator 1, kept in the high nibble of row 9.
        v.value = ModSource2ValueFromDump(dump);
        v.text = ValueLabelText(parameterNumber, v.value, deviceIndex);
    }
    // The default test uses the decoded value, not the clamped slider value.
    v.atDefault = v.value == DefaultParameterValue(parameterNumber);
    return v;
}

std::string SheetDeviceName(int deviceIndex) {
    const DeviceInfo *device = DeviceByIndex(deviceIndex);
    // An unknown device index gives an empty name rather than a failure.
    return device ? std::string("Spectrum ") + device->name : std::string();
}

PatchSheet MakePatchSheet(const std::vector<uint8_t> &dump, int deviceIndex,
                          const SheetPatch &patch, const std::string &date) {
    PatchSheet sheet;
    sheet.device = SheetDeviceName(deviceIndex);
    sheet.date = date;
    sheet.patch = Readable(patch);
    sheet.sections =
        SectionsOf([](int) { return true; },
                   [&](SheetRow &row) { row.value = SheetValueOf(dump, row.number, deviceIndex); });
    return sheet;
}

PatchSheet MakeComparedSheet(const std::vector<uint8_t> &dump, const SheetPatch &patch,
                             const std::vector<uint8_t> &otherDump, const SheetPatch &other,
                             int deviceIndex, const std::string &date) {
    PatchSheet sheet;
    sheet.device = SheetDeviceName(deviceIndex);
    sheet.date = date;
    sheet.patch = Readable(patch);
    sheet.other = Readable(other);
    sheet.sections = SectionsOf(
        [&](int number) {
            // Sides are compared by decoded value, not by label text. A kept row is then decoded
            // again by the fill callback.
            return SheetValueOf(dump, number, deviceIndex).value !=
                   SheetValueOf(otherDump, number, deviceIndex).value;
        },
        [&](SheetRow &row) {
            row.value = SheetValueOf(dump, row.number, deviceIndex);
            row.other = SheetValueOf(otherDump, row.number, deviceIndex);
        });
    return sheet;
}

BankList MakeBankList(const std::vector<std::vector<uint8_t>> &dumps, int deviceIndex,
                      const std::string &source, const std::string &date,
                      const std::vector<std::vector<std::string>> &kinds) {
    BankList list;
    list.device = SheetDeviceName(deviceIndex);
    list.source = ReadableText(source);
    list.date = date;
    for (size_t i = 0; i < dumps.size(); ++i) {
        BankEntry entry;
        entry.number = static_cast<int>(i);
        // Only a dump of exactly DumpSize bytes counts as filled. An empty, short or long dump
        // gives an entry with no name and no kinds, but it still takes its place number.
        entry.filled = dumps[i].size() == DumpSize;
        if (entry.filled) {
            entry.name = ReadableText(NameInDump(dumps[i]));
            // Kinds are copied only for filled entries whose index lies within kinds.
            if (i < kinds.size())
                entry.kinds = kinds[i];
        }
        list.entries.push_back(std::move(entry));
    }
    return list;
}

} // namespace tw
