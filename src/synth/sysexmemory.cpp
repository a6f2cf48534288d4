/*
 * Keeps one byte vector per preset in SysExData and range-checks every index, through at() in Slot
 * and by explicit tests elsewhere. Name reads and writes first move a name found at the older
 * place into the name area, so both agree on where the name lives.
 */
#include "synth/sysexmemory.h"

#include "synth/patchname.h"
#include "synth/sysex.h"

namespace tw {

TSysExMemory::TSysExMemory(uint16_t count) : SysExData(count) {}

std::vector<uint8_t> &TSysExMemory::Slot(uint16_t i) {
    return SysExData.at(i);
}

const std::vector<uint8_t> &TSysExMemory::Slot(uint16_t i) const {
    return SysExData.at(i);
}

bool TSysExMemory::HasDump(uint16_t i) const {
    return i < SysExData.size() && SysExData[i].size() == DumpSize;
}

int TSysExMemory::ClearAll() {
    for (auto &slot : SysExData)
        std::vector<uint8_t>().swap(slot);
    return 0;
}

bool TSysExMemory::ClearSlot(uint16_t i) {
    if (i >= SysExData.size())
        return false;
    std::vector<uint8_t>().swap(SysExData[i]);
    return true;
}

bool TSysExMemory::FillSlot(uint16_t i, const std::vector<uint8_t> &message,
                            std::optional<uint8_t> targetPreset) {
    if (i >= SysExData.size())
        return false;
    std::vector<uint8_t> copy = message;
    // A message too short to have byte 8 is stored unchanged.
    if (targetPreset && copy.size() > PatchNumberOffset)
        copy[PatchNumberOffset] = *targetPreset;
    SysExData[i] = std::move(copy);
    return true;
}

int TSysExMemory::FillSlotByPatchNumber(const std::vector<uint8_t> &dump) {
    // A byte 8 at or past the slot count would index beyond SysExData, so such a dump is refused.
    if (dump.size() <= PatchNumberOffset || dump[PatchNumberOffset] >= SysExData.size())
        return -1;
    const uint8_t slot = dump[PatchNumberOffset];
    SysExData[slot] = dump;
    return slot;
}

int TSysExMemory::GetPatchName(uint16_t i, std::string &name) {
    name.clear();
    if (i >= SysExData.size())
        return PATCHNAME_BAD_INDEX;
    if (!HasDump(i))
        return PATCHNAME_NO_DUMP;
    int result = PATCHNAME_OK;
    // A read rewrites the slot when it moves a name, which is why GetPatchName is not const and
    // returns 1 in that case.
    if (HasOldPlaceName(SysExData[i])) {
        MovePatchName(i);
        result = PATCHNAME_MOVED;
    }
    name = DecodePatchName(SysExData[i]);
    return result;
}

int TSysExMemory::SetPatchName(uint16_t i, const std::string &name) {
    if (i >= SysExData.size())
        return PATCHNAME_BAD_INDEX;
    if (!HasDump(i))
        return PATCHNAME_NO_DUMP;
    // A name left at the older place would be moved over the new one by the next read; move
    // it first, as a read would have, so the written name is the one that stays.
    if (HasOldPlaceName(SysExData[i]))
        MoveOldPlaceName(SysExData[i]);
    EncodePatchName(SysExData[i], name);
    return PATCHNAME_OK;
}

int TSysExMemory::MovePatchName(uint16_t i) {
    if (i >= SysExData.size())
        return PATCHNAME_BAD_INDEX;
    if (!HasDump(i))
        return PATCHNAME_NO_DUMP;
    // HasDump has ensured the slot holds DumpSize bytes before the move touches it.
    MoveOldPlaceName(SysExData[i]);
    return PATCHNAME_OK;
}

} // namespace tw
