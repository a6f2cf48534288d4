/*
 * Keeps lock flags in one bitset indexed by parameter number and builds the tuning and volume list
 * once, by scanning the names in the table. Every read and write checks IsParameterNumber first,
 * so numbers between the last row and the first Mod Source 2 number are never set, even though
 * they fit in the bitset.
 */
#include "params/locks.h"

#include <string_view>

namespace tw {

bool TParameterLocks::IsLocked(int parameterNumber) const {
    return IsParameterNumber(parameterNumber) &&
           locked_.test(static_cast<std::size_t>(parameterNumber));
}

void TParameterLocks::SetLocked(int parameterNumber, bool locked) {
    if (IsParameterNumber(parameterNumber))
        locked_.set(static_cast<std::size_t>(parameterNumber), locked);
}

void TParameterLocks::SetLocked(const std::vector<uint16_t> &parameterNumbers, bool locked) {
    for (uint16_t number : parameterNumbers)
        SetLocked(number, locked);
}

std::vector<uint16_t> TParameterLocks::Numbers() const {
    std::vector<uint16_t> numbers;
    // Ascending because the scan runs upward from bit 0.
    for (std::size_t n = 0; n < locked_.size(); ++n)
        if (locked_.test(n))
            numbers.push_back(static_cast<uint16_t>(n));
    return numbers;
}

const std::vector<uint16_t> &TuningAndVolumeNumbers() {
    static const std::vector<uint16_t> numbers = [] {
        std::vector<uint16_t> n;
        for (int row = 0; row < ParameterCount; ++row) {
            const std::string_view name = ParameterTable[static_cast<std::size_t>(row)].Name;
            // With the table as shown, this gathers 14 rows in row order: four coarse tunings,
            // four fine tunings, four DCA levels, plus Volume1 and Volume2.
            if (name.ends_with("Coarse") || name.ends_with("Fine") || name.ends_with("Level") ||
                name.starts_with("Volume"))
                n.push_back(ParameterNumber(row));
        }
        return n;
    }();
    return numbers;
}

} // namespace tw
