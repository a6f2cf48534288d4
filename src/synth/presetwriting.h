#pragma once
// Writing a RAM preset of the module: sending a stored patch to another preset, and copying a
// ROM patch into a RAM preset. The module has no copy command: the program selects the ROM
// patch, touches its edit buffer with one parameter change (so that the edited sound stays
// when the target preset is selected), selects the target preset, stores the edit buffer
// there, fetches the result, names it after the ROM patch and sends it back.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "synth/sysexmemory.h"

namespace tw {

constexpr int PRESETWRITE_OK = 0;
constexpr int PRESETWRITE_NO_PATCH = -1;   // the source slot does not hold one whole dump
constexpr int PRESETWRITE_BAD_TARGET = -2; // the target preset has no slot in the store

// Sends the dump of slot `source` to preset `target`: `send` gets a copy whose byte 8 is
// target (the module stores a received dump as the preset that byte names), and slot target
// then holds that copy. The source slot keeps its own bytes; a patch sent to its own preset
// leaves its slot unchanged. Nothing is sent and nothing changes on a failure.
[[nodiscard]] int
SendPatchToPreset(TSysExMemory &store, uint16_t source, uint16_t target,
                  const std::function<void(const std::vector<uint8_t> &dump)> &send);

// The module's storing time: after a store command, and after a whole dump it has received,
// the module writes one patch into its RAM, and the program leaves it this long before the
// next message. The hardware's own figure has not been measured; writing 670 bytes into
// battery-backed RAM takes a small part of it. The virtual module stores at once.
inline constexpr int kModuleStoreMs = 100;
// The time bytes need on a MIDI cable (31250 bit/s, 10 bits a byte), in whole milliseconds
// rounded up: a send returns when the driver has the bytes, not when they have arrived.
int CableTimeMs(size_t bytes);
// The pause after a dump sent to the module: until it has crossed the cable and been stored.
int AfterDumpSentMs(size_t bytes);

// How long the ROM copy waits for the dump it asks for; the wait ends when the dump is there.
inline constexpr int kRomCopyReplyWaitMs = 1200;
// The parameter the copy changes to make the module keep the ROM sound in its edit buffer,
// and the value it sets.
inline constexpr uint16_t kRomCopyTouchParameter = 3;
inline constexpr int8_t kRomCopyTouchValue = 0;

// What the ROM copy needs of the window and the ports. Every send goes to the one output
// port named, so a second module on another port is never told to store anything.
class TRomCopyHost {
  public:
    virtual ~TRomCopyHost() = default;

    virtual void SendBankAndProgramChange(int port, int patch) = 0;
    virtual void SendParameterChange(int port, uint16_t parameterNumber, int8_t value) = 0;
    // The module stores its edit buffer into the selected preset; no reply is expected.
    virtual void SendStoreEditBuffer(int port) = 0;
    // Asks the module for the dump of one RAM preset; the reply is stored into that preset's
    // slot when it is handled, during WaitForReply.
    virtual void RequestSinglePatch(int port, uint8_t patch) = 0;
    // Handles events until the requested dump has been stored or ms have run out.
    virtual void WaitForReply(int ms) = 0;
    // Sends a whole dump; the module stores it as the preset its byte 8 names.
    virtual void SendDump(int port, const std::vector<uint8_t> &dump) = 0;

    virtual void SetCurrentPatch(uint8_t patch) = 0;
    // Whether a SysEx message has arrived since the flag was last cleared.
    virtual bool SysExReceived() const = 0;
    virtual void ClearSysExReceived() = 0;
    // The copied preset, named, becomes the patch shown in the tree and the editor.
    virtual void ShowCopiedPatch(uint8_t patch, const std::string &name) = 0;
    virtual void ShowCurrentPatchInControls() = 0;
    virtual void ClearPatchEdited() = 0;

    // The copy through `port` has brought no patch: the module goes back to the program it was
    // on before the copy, instead of staying on the target preset.
    virtual void SelectProgramBefore(int port) = 0;

    // The user has cancelled the copy: it stops after the step under way, and a pause under way
    // ends at once.
    virtual bool Cancelled() const { return false; }
    // A pause for the module's storing, which Cancel ends; and a wait after which pending
    // events (replies) have been handled.
    virtual void Pause(int ms) = 0;
    virtual void Wait(int ms) = 0;
};

struct RomCopyRequest {
    int romPatch = 64;  // 64-255
    uint8_t target = 0; // RAM preset 0-63
    std::string name;   // the name the copy gets: the ROM patch's name
};

// Copies the ROM patch into the RAM preset through each of the open output ports in turn.
// The messages follow each other at once, as the module takes them in order; the copy pauses
// only for the module's storing (after the store command, and after the named dump, whose
// cable time it adds) and waits for the dump it asks for until it is there. Per port: an earlier
// dump of the target slot is kept as a backup and the slot is emptied before the fetch; when no
// dump comes back, or the dump cannot be named, the slot gets its backup back and the module is
// sent back to the program it was on before. A cancelled copy sends nothing more. Returns true
// when at least one port gave a named patch.
[[nodiscard]] bool CopyRomPatchToRam(TRomCopyHost &host, TSysExMemory &store,
                                     const std::vector<int> &openPorts,
                                     const RomCopyRequest &request);

} // namespace tw
