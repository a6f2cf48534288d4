/*
 * Places each parameter row and Mod Source 2 number in the fixed section table, lists a section's
 * parameters, and pairs the rows of one section with those of another of the same kind.
 * SectionPairs builds on CopyTargets, on row offsets between sections and on the letters of row
 * names. Each lookup walks the table, so nothing is cached and calls can come in any order. A Mod
 * Source 2 parameter takes the section of its partner row.
 */
#include "params/sections.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "params/parameters.h"

namespace tw {

// SectionOfRow returns the first section whose range holds a row, so overlapping ranges would hide
// the later section.
const std::array<TParameterSection, 18> ParameterSections = {{
    {"Oscillators 1 + 2", 0, 32, SectionKind::OscillatorPair},
    {"Filter 1", 33, 47, SectionKind::Filter},
    {"Filter 1 envelope", 48, 67, SectionKind::FilterEnvelope},
    {"Pan 1 and volume 1", 68, 73, SectionKind::Other},
    {"Amplitude envelope 1", 74, 94, SectionKind::AmplitudeEnvelope},
    {"Auxiliary envelope 1", 95, 115, SectionKind::AuxiliaryEnvelope},
    {"Auxiliary envelope 2", 116, 135, SectionKind::AuxiliaryEnvelope},
    {"LFO 1", 136, 147, SectionKind::Lfo},
    {"LFO 2", 148, 159, SectionKind::Lfo},
    {"Inputs, clock and lag", 160, 168, SectionKind::Other},
    {"Program type, crossfade and portamento", 169, 178, SectionKind::Other},
    {"Oscillators 3 + 4", 179, 211, SectionKind::OscillatorPair},
    {"Pan 2", 212, 215, SectionKind::Other},
    {"Filter 2", 216, 230, SectionKind::Filter},
    {"Filter 2 envelope", 231, 250, SectionKind::FilterEnvelope},
    {"Volume 2", 251, 252, SectionKind::Other},
    {"Amplitude envelope 2", 253, 272, SectionKind::AmplitudeEnvelope},
    {"Legato", 273, 273, SectionKind::Other},
}};

namespace {

bool IsSection(int section) {
    return section >= 0 && section < SectionCount;
}

// Unchecked index: in SectionPairs, Section(to) is reached only after `to` is found among the copy
// targets.
const TParameterSection &Section(int section) {
    return ParameterSections[static_cast<std::size_t>(section)];
}

int SectionOfRow(int row) {
    for (int s = 0; s < SectionCount; ++s)
        if (row >= Section(s).FirstRow && row <= Section(s).LastRow)
            return s;
    return -1;
}

// The letters of a row's name: what two rows of the same kind of section share.
std::string Letters(int row) {
    std::string letters;
    for (char c : std::string_view(ParameterTable[static_cast<std::size_t>(row)].Name))
        if (std::isalpha(static_cast<unsigned char>(c)))
            letters += c;
    return letters;
}

} // namespace

int SectionByName(std::string_view name) {
    for (int s = 0; s < SectionCount; ++s)
        if (name == Section(s).Name)
            return s;
    return -1;
}

int SectionOfParameter(int parameterNumber) {
    if (parameterNumber >= 0 && parameterNumber < ParameterCount)
        return SectionOfRow(parameterNumber);
    // Below the Mod Source 2 numbers the offset is negative, which ModSource2PartnerRow answers
    // with a negative row, giving -1 here.
    const int partner = ModSource2PartnerRow(parameterNumber - ModSource2FirstNumber);
    return partner < 0 ? -1 : SectionOfRow(partner);
}

std::vector<uint16_t> SectionParameterNumbers(int section) {
    std::vector<uint16_t> numbers;
    if (!IsSection(section))
        return numbers;
    for (int row = Section(section).FirstRow; row <= Section(section).LastRow; ++row)
        numbers.push_back(ParameterNumber(row));
    // The Mod Source 2 numbers follow all the rows, in Mod Source 2 order.
    for (int r = 0; r < ModSource2Count; ++r)
        if (SectionOfRow(ModSource2PartnerRow(r)) == section)
            numbers.push_back(ModSource2ParameterNumber(r));
    return numbers;
}

std::vector<int> CopyTargets(int section) {
    std::vector<int> targets;
    // All Other sections share one kind, so without this test Pan 2 could be copied onto Legato.
    if (!IsSection(section) || Section(section).Kind == SectionKind::Other)
        return targets;
    for (int s = 0; s < SectionCount; ++s)
        if (s != section && Section(s).Kind == Section(section).Kind)
            targets.push_back(s);
    return targets;
}

std::vector<TParameterPair> SectionPairs(int from, int to) {
    std::vector<TParameterPair> pairs;
    const std::vector<int> targets = CopyTargets(from);
    if (std::find(targets.begin(), targets.end(), to) == targets.end())
        return pairs;
    // Rows pair by position: Filter 1 (33) onto Filter 2 (216) gives offset 183, so row 42 pairs
    // with row 225.
    const int offset = Section(to).FirstRow - Section(from).FirstRow;
    for (int row = Section(from).FirstRow; row <= Section(from).LastRow; ++row) {
        const int other = row + offset;
        // A longer source loses its tail: auxiliary envelope 1 onto 2 drops row 115, since 115 +
        // 21 = 136 passes 135.
        if (other > Section(to).LastRow || IsReservedRow(row) || IsReservedRow(other) ||
            Letters(row) != Letters(other))
            continue;
        pairs.push_back({ParameterNumber(row), ParameterNumber(other)});
    }
    // The size is fixed first because the next loop appends to `pairs` and must read only the row
    // pairs.
    const std::size_t rowPairs = pairs.size();
    for (std::size_t i = 0; i < rowPairs; ++i) {
        const int r = ModSource2RowOfPartner(pairs[i].from);
        const int s = ModSource2RowOfPartner(pairs[i].to);
        if (r >= 0 && s >= 0)
            pairs.push_back({ModSource2ParameterNumber(r), ModSource2ParameterNumber(s)});
    }
    return pairs;
}

} // namespace tw
