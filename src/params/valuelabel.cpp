#include "params/valuelabel.h"

#include "params/valuenames.h"

#include <algorithm>
#include <array>

namespace tw {
namespace {

constexpr int kFirstModSource2Number = 330;
constexpr int kLastModSource2Number = 343;
constexpr int kLegatoInitRow = 273;

// Rows that select a modulation source from the low nibble of their byte: the sample-start
// sources and the Mod Source 1 selections whose high nibble may carry a second choice.
constexpr std::array kLowNibbleModSourceRows{5, 22, 184, 201, 9, 35, 38, 40};

// Rows whose whole value is a modulation source.
constexpr std::array kModSourceRows{
    13,  26,  30,  56,  58,  60,  62,  64,  66,  69,  82,  84,  86,  88,  90,  92,  103, 105,
    107, 109, 111, 113, 124, 126, 128, 130, 132, 134, 145, 157, 164, 167, 171, 175, 188, 192,
    205, 209, 213, 218, 221, 223, 239, 241, 243, 245, 247, 249, 261, 263, 265, 267, 269, 271};

constexpr std::array kOnOffRows{16, 141, 153, 173, 177, 195};

template <size_t N> bool Contains(const std::array<int, N> &rows, int row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// A value outside its list (from a damaged dump, or a wave number above 77 while the device is
// the Bass II) shows as its number instead of reading past the list.
std::string NameOrNumber(const std::string &name, int value) {
    return name.empty() ? std::to_string(value) : name;
}

} // namespace

ValueKind ValueKindOf(int p) {
    if (p >= kFirstModSource2Number && p <= kLastModSource2Number)
        return ValueKind::ModSourceLowNibble;
    switch (p) {
    case 0:
    case 17:
    case 179:
    case 196:
        return ValueKind::Wave;
    case 8:
        return ValueKind::PitchModRange;
    case 42:
    case 225:
        return ValueKind::FilterType;
    case 136:
    case 148:
        return ValueKind::LfoShape;
    case 169:
        return ValueKind::ProgramType;
    case kLegatoInitRow:
        return ValueKind::Legato;
    default:
        break;
    }
    if (Contains(kLowNibbleModSourceRows, p))
        return ValueKind::ModSourceLowNibble;
    if (Contains(kModSourceRows, p))
        return ValueKind::ModSource;
    if (Contains(kOnOffRows, p))
        return ValueKind::OnOff;
    return ValueKind::Number;
}

bool IsChoiceParameter(int parameterNumber) {
    const ValueKind kind = ValueKindOf(parameterNumber);
    return kind != ValueKind::Number && kind != ValueKind::PitchModRange;
}

std::optional<std::string> UpdatedValueLabelText(int p, int x, int deviceIndex) {
    switch (ValueKindOf(p)) {
    case ValueKind::Number:
        return std::to_string(x);
    case ValueKind::Wave:
        // Oscillators 1 and 2 follow the chosen device (with no device chosen, the number);
        // oscillators 3 and 4 name their waves from the Synth list on either device.
        if (p == 179 || p == 196)
            return NameOrNumber(WaveName(0, x), x);
        if (deviceIndex == 0 || deviceIndex == 1)
            return NameOrNumber(WaveName(deviceIndex, x), x);
        return std::to_string(x);
    case ValueKind::PitchModRange:
        return NameOrNumber(PitchModRangeName(x), x);
    case ValueKind::ModSource:
        return NameOrNumber(ModSourceName(x), x);
    case ValueKind::ModSourceLowNibble:
        return ModSourceName(x & 15);
    case ValueKind::FilterType:
        return NameOrNumber(FilterTypeName(x), x);
    case ValueKind::LfoShape:
        return NameOrNumber(LfoShapeName(x), x);
    case ValueKind::ProgramType:
        return NameOrNumber(ProgramTypeName(x), x);
    case ValueKind::OnOff:
        return std::string(x == 0 ? "Off" : "On");
    case ValueKind::Legato:
        switch (x) {
        case 0:
            return std::string("FrontPanel / MIDI");
        case 1:
            return std::string("Force Legato Off");
        case 2:
            return std::string("Force Legato On");
        default:
            return std::nullopt;
        }
    }
    return std::to_string(x);
}

std::string ValueLabelText(int parameterNumber, int value, int deviceIndex) {
    auto text = UpdatedValueLabelText(parameterNumber, value, deviceIndex);
    return text ? *text : std::to_string(value);
}

} // namespace tw
