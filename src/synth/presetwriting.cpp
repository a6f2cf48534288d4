#include "synth/presetwriting.h"

#include <optional>

#include "synth/sysex.h"

namespace tw {

int SendPatchToPreset(TSysExMemory &store, uint16_t source, uint16_t target,
                      const std::function<void(const std::vector<uint8_t> &dump)> &send) {
    if (!store.HasDump(source))
        return PRESETWRITE_NO_PATCH;
    if (target >= store.PatchCount())
        return PRESETWRITE_BAD_TARGET;

    std::vector<uint8_t> dump = store.Slot(source);
    dump[PatchNumberOffset] = static_cast<uint8_t>(target);
    // The store follows what was sent even if sending fails on the way: the program's copy
    // then says what the module was asked to hold.
    if (target != source)
        store.FillSlot(target, dump);
    send(dump);
    return PRESETWRITE_OK;
}

int CableTimeMs(size_t bytes) {
    return static_cast<int>((bytes * 320 + 999) / 1000);
}

int AfterDumpSentMs(size_t bytes) {
    return CableTimeMs(bytes) + kModuleStoreMs;
}

namespace {

// The target slot as it was before one port's run, to be put back when the run brings no
// patch. No backup means the slot was empty.
void RestoreSlot(TSysExMemory &store, uint8_t target,
                 const std::optional<std::vector<uint8_t>> &backup) {
    if (backup)
        store.FillSlot(target, *backup);
    else
        store.ClearSlot(target);
}

} // namespace

bool CopyRomPatchToRam(TRomCopyHost &host, TSysExMemory &store, const std::vector<int> &openPorts,
                       const RomCopyRequest &request) {
    const uint8_t target = request.target;
    if (target >= store.PatchCount())
        return false;

    bool received = false;
    for (int port : openPorts) {
        host.SendBankAndProgramChange(port, request.romPatch);
        host.SendParameterChange(port, kRomCopyTouchParameter, kRomCopyTouchValue);
        host.SendBankAndProgramChange(port, target);
        host.SetCurrentPatch(target);
        host.SendStoreEditBuffer(port);
        // The messages before are a few bytes each: their cable time is well inside it.
        host.Pause(kModuleStoreMs);
        if (host.Cancelled())
            return received;

        std::optional<std::vector<uint8_t>> backup;
        if (!store.Slot(target).empty()) {
            backup = store.Slot(target);
            store.ClearSlot(target);
        }

        host.RequestSinglePatch(port, target);
        host.WaitForReply(kRomCopyReplyWaitMs);
        if (host.Cancelled()) {
            if (store.Slot(target).empty())
                RestoreSlot(store, target, backup);
            return received;
        }

        if (!host.SysExReceived() || store.Slot(target).empty()) {
            if (backup)
                store.FillSlot(target, *backup);
            host.SelectProgramBefore(port);
            continue;
        }
        host.ClearSysExReceived();
        if (store.SetPatchName(target, request.name) != PATCHNAME_OK) {
            // What came back is no whole dump: the user's earlier patch is worth more.
            RestoreSlot(store, target, backup);
            host.SelectProgramBefore(port);
            continue;
        }
        received = true;

        host.ShowCopiedPatch(target, request.name);
        host.Wait(0); // the window shows the copy
        if (host.Cancelled())
            return received;

        if (!store.Slot(target).empty()) {
            std::vector<uint8_t> &slot = store.Slot(target);
            if (slot.size() > PatchNumberOffset)
                slot[PatchNumberOffset] = target;
            // The module stores the named patch over what its own store command wrote.
            host.SendDump(port, slot);
            host.Pause(AfterDumpSentMs(slot.size()));
            host.ShowCurrentPatchInControls();
        }
        host.ClearPatchEdited();
    }
    return received;
}

} // namespace tw
