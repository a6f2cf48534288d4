// The sections of the parameter table: the blocks of rows that make up one oscillator pair,
// one filter, one envelope, one LFO ..., in dump order. A section can be copied onto another
// of the same kind, row by row.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

enum class SectionKind {
    OscillatorPair, // two oscillators with their DCAs and the hard sync between them
    Filter,         // a filter with its keyboard scaling
    FilterEnvelope,
    AmplitudeEnvelope,
    AuxiliaryEnvelope,
    Lfo,
    Other, // pan and volume, clock and lag, program type ..., legato: one of a kind
};

struct TParameterSection {
    const char *Name;
    int FirstRow;
    int LastRow; // inclusive
    SectionKind Kind;
};

// Every row of the table belongs to exactly one section; the sections follow each other.
extern const std::array<TParameterSection, 18> ParameterSections;
constexpr int SectionCount = static_cast<int>(ParameterSections.size());

// The section of this name (index into ParameterSections), or -1.
int SectionByName(std::string_view name);

// The section (index into ParameterSections) of row 0-273, or of a Mod Source 2 parameter
// 330-343 (the section of its partner row); -1 for anything else.
int SectionOfParameter(int parameterNumber);

// The parameter numbers of section 0-17: its rows, then the Mod Source 2 parameters whose
// partner rows it holds. Empty for another index.
std::vector<uint16_t> SectionParameterNumbers(int section);

// The sections a section can be copied onto: the others of its kind (none for Other).
std::vector<int> CopyTargets(int section);

// A parameter of one section and its counterpart in another.
struct TParameterPair {
    uint16_t from;
    uint16_t to;
    bool operator==(const TParameterPair &) const = default;
};

// The rows of `from` with their counterparts in `to`: the rows at the same place in the two
// sections, where both are no reserved row and their names agree but for digits and marks
// ("Osc1Wave" and "Osc3Wave"; the keyboard level of auxiliary envelope 2, at the place of a
// reserved row of envelope 1, has none). Then the Mod Source 2 parameters of paired rows.
// Empty unless `to` is a copy target of `from`.
std::vector<TParameterPair> SectionPairs(int from, int to);

} // namespace tw
