// The patch store: the program's copy of the module's RAM patches, one slot per preset, each
// slot holding one dump exactly as it travels over MIDI (DumpSize bytes) or nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tw {

// Result codes of the name operations.
constexpr int PATCHNAME_OK = 0;
constexpr int PATCHNAME_MOVED = 1;      // GetPatchName: found at the older place, moved first
constexpr int PATCHNAME_BAD_INDEX = -1; // slot index not below PatchCount
constexpr int PATCHNAME_NO_DUMP = -2;   // slot does not hold exactly DumpSize bytes

class TSysExMemory {
  public:
    // count slots, all empty.
    explicit TSysExMemory(uint16_t count);

    uint16_t PatchCount() const { return static_cast<uint16_t>(SysExData.size()); }

    // Direct slot access; i must be below PatchCount (std::out_of_range otherwise).
    std::vector<uint8_t> &Slot(uint16_t i);
    const std::vector<uint8_t> &Slot(uint16_t i) const;

    // True when slot i exists and holds exactly one dump of DumpSize bytes.
    bool HasDump(uint16_t i) const;

    // Empties every slot and releases its memory; the slots remain. Returns 0.
    int ClearAll();
    // Empties one slot; false for an index not below PatchCount.
    bool ClearSlot(uint16_t i);

    // Fills slot i with a copy of the whole message. With targetPreset, that number is written
    // into byte 8, for a dump assigned to another preset than the one it came from (a file
    // loaded into the current patch, a patch sent to another preset, a ROM copy).
    // False, and nothing changed, for an index not below PatchCount.
    bool FillSlot(uint16_t i, const std::vector<uint8_t> &message,
                  std::optional<uint8_t> targetPreset = std::nullopt);
    // Download of all RAM patches: the slot is the dump's own byte 8. Returns the slot filled,
    // or -1 (nothing changed) when the message has no byte 8 or byte 8 is not below PatchCount.
    int FillSlotByPatchNumber(const std::vector<uint8_t> &dump);

    // Name kept in slot i's dump. name is emptied first. 0 read, 1 moved from the older place
    // and read, -1 bad index, -2 no full dump.
    int GetPatchName(uint16_t i, std::string &name);
    // Writes the name into slot i's dump (cut to 39 bytes at a character boundary). A name
    // still at the older place is moved first, so that the next read keeps the new name.
    // 0 written, -1 bad index, -2 no full dump; nothing written on a failure.
    int SetPatchName(uint16_t i, const std::string &name);
    // Moves a name from the older place to the name area. 0 done, -1 / -2 as above.
    int MovePatchName(uint16_t i);

  private:
    std::vector<std::vector<uint8_t>> SysExData;
};

} // namespace tw
