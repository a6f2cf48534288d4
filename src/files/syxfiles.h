#pragma once
// .syx patch files: patch dumps exactly as they travel over MIDI, back to back. A file of
// exactly one dump is loaded into the current preset; a longer file is split into one file
// per dump in a dated subfolder; all RAM patches of the store can be saved one file each.
//
// Nothing here shows anything: every text the window must show comes back in a result.
// Message texts use "\r" as their line break.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/datetime.h"

namespace tw {

class TSysExMemory;

// The name with every character removed that must not appear in a file name:
// / ! ? & * @ $ | : ; { } < > ( ) [ ] ` ' " and backslash. Blanks and dots stay; the
// result may be empty.
std::string SanitizeFileName(const std::string &name);

// "Synth" (0209), "Bass II" (020E), "Organ" (020D), "" for any other family ID.
std::string DeviceWord(const std::string &familyID);
// "Peavey Spectrum " + device word + " Sound"; "" for an unknown family ID.
std::string DeviceBaseName(const std::string &familyID);
// deviceBase + " " + NNN (three digits) + (" " + SanitizeFileName(name) unless the name is
// empty) + ".syx".
std::string SavedPatchFileName(const std::string &deviceBase, int preset, const std::string &name);

// ---- Loading one file ------------------------------------------------------------------

enum class SyxLoadKind {
    Patch,        // one dump for this device: bytes is the dump, ready for the store and the module
    MultiPatch,   // more than one dump: show message, then SplitMultiPatchSyxFile(bytes)
    TooShort,     // fewer than 670 bytes: show message
    NotForDevice, // the header check failed: show message (the check's own text)
    Unreadable,   // the file could not be read: show message
};

struct [[nodiscard]] SyxLoad {
    SyxLoadKind kind = SyxLoadKind::Unreadable;
    int code = 0; // 0 Patch; 1 MultiPatch; -1 TooShort; -2 Unreadable; header codes -99..-104
    std::string message;        // what the window shows; empty for Patch
    std::vector<uint8_t> bytes; // the prepared dump (Patch) or the whole file (MultiPatch)
    size_t patchCount = 0;      // whole dumps in the file
};

// Classifies the bytes of a file named fileName (shown in messages as given). A single dump
// is checked against familyID and then assigned to targetPatch on midiChannel (byte 8 and
// byte 6), so that the module listening on that channel takes it.
SyxLoad ExamineSyxBytes(std::vector<uint8_t> bytes, const std::string &fileName,
                        const std::string &familyID, uint8_t targetPatch, uint8_t midiChannel);
// Reads the file whole, then as ExamineSyxBytes.
SyxLoad ReadSyxFile(const std::filesystem::path &file, const std::string &familyID,
                    uint8_t targetPatch, uint8_t midiChannel);

// Byte 8 := preset, byte 6 := MIDI channel (0-15). Nothing else changes.
void AssignDumpToPreset(std::vector<uint8_t> &dump, uint8_t preset, uint8_t midiChannel);

// The patch tree's text after a load: name + " loaded", or "Patch N loaded".
std::string LoadedNodeText(const std::string &name, int patch);

// "This File probably contains N Patches..." shown before a split.
std::string MultiPatchMessage(size_t patchCount);

// ---- Splitting a multi-patch file --------------------------------------------------------

struct [[nodiscard]] SplitResult {
    int code = 0; // 0 done; -1 no file bytes; -2 the folder could not be made; -3 a file failed
    std::string subfolderName;                // date + " " + base, without path
    std::filesystem::path folder;             // programFolder / subfolderName
    std::vector<std::filesystem::path> files; // the files written, in order
    std::string message;                      // empty when done
};

// Writes each whole dump of fileBytes unchanged to
// programFolder / (date + " " + base) / (base + " " + NN + ".syx"), base being the file's
// name without folder and extension, NN its index from 00. Bytes after the last whole dump
// are dropped. The first file that cannot be written ends the split; the files written so
// far stay.
SplitResult SplitMultiPatchSyxFile(const std::filesystem::path &programFolder,
                                   const std::filesystem::path &fileName,
                                   const std::vector<uint8_t> &fileBytes, const LocalDateTime &now);

// ---- Saving all RAM patches ------------------------------------------------------------

struct [[nodiscard]] SaveAllResult {
    int code = 0; // 0 the loop over the presets ran; -1 no store or no folder; -2 unknown family ID
    std::filesystem::path folder;             // programFolder / "YYYY-MM-DD hh-nn-ss"
    std::vector<std::filesystem::path> files; // the files written, in preset order
    std::vector<std::string> messages;        // to show one after the other, in this order
};

// Saves every slot that holds a full dump to folder / SavedPatchFileName(...), exactly as
// stored. The first slot that does not hold a full dump gives the "is corrupted" message,
// once per save. The store's names are read with GetPatchName, which may move an old-place
// name in the store.
SaveAllResult SaveAllRamPatchesAsSyx(const std::filesystem::path &programFolder,
                                     const std::string &familyID, TSysExMemory *store,
                                     const LocalDateTime &now);

} // namespace tw
