// Locked parameters: the ones that mutation, breeding, blending and morphing leave as they
// are. A lock names a parameter number (rows 0-273 and Mod Source 2 330-343).
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "params/parameters.h"

namespace tw {

class TParameterLocks {
  public:
    // Numbers that name no parameter are never locked; locking them does nothing.
    bool IsLocked(int parameterNumber) const;
    void SetLocked(int parameterNumber, bool locked);
    // "Lock section" / "Unlock section", or a preset: every number of the list.
    void SetLocked(const std::vector<uint16_t> &parameterNumbers, bool locked);
    void Clear() { locked_.reset(); }

    bool Empty() const { return locked_.none(); }
    // The locked numbers, in ascending order (what the window remembers).
    std::vector<uint16_t> Numbers() const;
    bool operator==(const TParameterLocks &) const = default;

  private:
    std::bitset<ModSource2FirstNumber + ModSource2Count> locked_;
};

// The preset "Keep tuning and volume": the rows that set pitch and level, found by their
// names in the parameter table: the coarse tuning (transpose) and fine tuning of each
// oscillator, the level of each DCA and the two patch volumes.
inline constexpr const char *KeepTuningAndVolumeCaption = "Keep tuning and volume";
const std::vector<uint16_t> &TuningAndVolumeNumbers();

} // namespace tw
