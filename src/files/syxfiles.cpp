/*
 * Turns .syx files into results the window can act on, and writes patch dumps back out as .syx
 * files. ReadSyxFile reads a file and passes its bytes to ExamineSyxBytes, which sorts them by
 * size into too short, one dump or several. A single dump is header-checked and then retargeted
 * with AssignDumpToPreset. A MultiPatch result carries the whole file so the caller can hand it to
 * SplitMultiPatchSyxFile, which cuts it into one file per dump. SaveAllRamPatchesAsSyx names each
 * store slot with SavedPatchFileName and writes it into a time-stamped folder.
 */
#include "files/syxfiles.h"

#include <cstdio>
#include <exception>
#include <string_view>

#include "files/filewrite.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

namespace tw {
namespace fs = std::filesystem;

namespace {

// Zero-pads n to at least width digits: Digits(7, 3) gives "007" and Digits(5, 2) gives "05". A
// number with more digits than width is written whole, so Digits(123, 2) gives "123".
std::string Digits(int n, int width) {
    char text[32];
    std::snprintf(text, sizeof text, "%0*d", width, n);
    return text;
}

std::string FolderFailedText(const fs::path &folder, const std::string &reason) {
    return "Error:  failed to create Directory\r\r\"" + PathText(folder) + "\"\r" + reason;
}

} // namespace

// Keeps the characters of name in order and drops each one found in kRemoved, so "Lead/Pad?"
// becomes "LeadPad". A name made only of removed characters gives an empty string.
std::string SanitizeFileName(const std::string &name) {
    static constexpr std::string_view kRemoved = "/!?&*@$|:;{}<>()[]`'\"\\";
    std::string clean;
    clean.reserve(name.size());
    for (char c : name) {
        if (kRemoved.find(c) == std::string_view::npos)
            clean += c;
    }
    return clean;
}

std::string DeviceWord(const std::string &familyID) {
    if (familyID == "0209")
        return "Synth";
    if (familyID == "020E")
        return "Bass II";
    if (familyID == "020D")
        return "Organ";
    return {};
}

std::string DeviceBaseName(const std::string &familyID) {
    const std::string word = DeviceWord(familyID);
    return word.empty() ? std::string() : "Peavey Spectrum " + word + " Sound";
}

// Preset 12 named "Lead" on device base "B" gives "B 012 Lead.syx", and with an empty name it
// gives "B 012.syx". A non-empty name that sanitizes to nothing still adds the blank, giving "B
// 012 .syx". Only the name is sanitized; the device base goes in unchanged.
std::string SavedPatchFileName(const std::string &deviceBase, int preset, const std::string &name) {
    std::string file = deviceBase + " " + Digits(preset, 3);
    if (!name.empty())
        file += " " + SanitizeFileName(name);
    return file + ".syx";
}

// ---- Loading ---------------------------------------------------------------------------

void AssignDumpToPreset(std::vector<uint8_t> &dump, uint8_t preset, uint8_t midiChannel) {
    // A dump no longer than PatchNumberOffset is left untouched. The channel keeps only its low
    // four bits, so 17 is written as 1.
    if (dump.size() > PatchNumberOffset) {
        dump[ChannelOffset] = static_cast<uint8_t>(midiChannel & 0x0F);
        dump[PatchNumberOffset] = preset;
    }
}

// With an empty name the patch number is used instead, so LoadedNodeText("", 5) gives "Patch 5
// loaded".
std::string LoadedNodeText(const std::string &name, int patch) {
    return name.empty() ? "Patch " + std::to_string(patch) + " loaded" : name + " loaded";
}

std::string MultiPatchMessage(size_t patchCount) {
    return "This File probably contains " + std::to_string(patchCount) + " Patches" + "\r\r" +
           "You cannot load these Patches directly." + "\r" + "Instead, a subfolder is created " +
           "\r" + "and all Patches are saved as separate SYX files !";
}

SyxLoad ExamineSyxBytes(std::vector<uint8_t> bytes, const std::string &fileName,
                        const std::string &familyID, uint8_t targetPatch, uint8_t midiChannel) {
    SyxLoad load;
    // Only whole dumps are counted. A file of three dumps plus a few trailing bytes reports 3, and
    // a file shorter than one dump reports 0.
    load.patchCount = bytes.size() / DumpSize;
    if (bytes.size() < DumpSize) {
        load.kind = SyxLoadKind::TooShort;
        load.code = -1;
        load.message = "Error:\r\r\"" + fileName + "\"" +
                       " is too short for a Peavey Spectrum Synth SYX file !";
        return load;
    }
    // Anything longer than one dump goes to splitting before any header check. This includes a
    // single dump followed by stray bytes, which reports patchCount 1.
    if (bytes.size() > DumpSize) {
        load.kind = SyxLoadKind::MultiPatch;
        load.code = 1;
        load.message = MultiPatchMessage(load.patchCount);
        load.bytes = std::move(bytes);
        return load;
    }
    const HeaderCheck check = CheckSysExHeader(&bytes, familyID);
    if (check.code != 0) {
        load.kind = SyxLoadKind::NotForDevice;
        load.code = check.code;
        load.message = check.message;
        return load;
    }
    // The preset and channel bytes are rewritten only in a dump that passed the header check for
    // this device.
    AssignDumpToPreset(bytes, targetPatch, midiChannel);
    load.kind = SyxLoadKind::Patch;
    load.code = 0;
    load.bytes = std::move(bytes);
    return load;
}

SyxLoad ReadSyxFile(const fs::path &file, const std::string &familyID, uint8_t targetPatch,
                    uint8_t midiChannel) {
    ReadResult read = ReadWholeFile(file);
    if (!read.ok) {
        SyxLoad load;
        load.kind = SyxLoadKind::Unreadable;
        load.code = -2;
        load.message = "Error:\r\r\"" + PathText(file) + "\"\rcannot be read: " + read.error;
        return load;
    }
    return ExamineSyxBytes(std::move(read.bytes), PathText(file), familyID, targetPatch,
                           midiChannel);
}

// ---- Splitting ---------------------------------------------------------------------------

SplitResult SplitMultiPatchSyxFile(const fs::path &programFolder, const fs::path &fileName,
                                   const std::vector<uint8_t> &fileBytes,
                                   const LocalDateTime &now) {
    SplitResult result;
    if (fileBytes.empty()) {
        result.code = -1;
        return result;
    }
    // Only the last component of the file name is used, so the subfolder and its files stay
    // inside the program folder whatever the file is called.
    const std::string base = PathText(fileName.filename().stem());
    // For a file "C:/x/Strings.syx", base is "Strings". The subfolder is then the date text, a
    // blank and "Strings", and the dumps become "Strings 00.syx", "Strings 01.syx" and so on.
    result.subfolderName = DateText(now) + " " + base;
    result.folder = PathInFolder(programFolder, result.subfolderName);
    const WriteResult made = CreateFolder(result.folder);
    if (!made.ok) {
        result.code = -2;
        result.message = FolderFailedText(result.folder, made.error);
        return result;
    }
    // Integer division drops any trailing partial dump. Each file gets its own copy of exactly
    // DumpSize bytes, starting at i * DumpSize.
    const size_t count = fileBytes.size() / DumpSize;
    for (size_t i = 0; i < count; ++i) {
        const fs::path file =
            PathInFolder(result.folder, base + " " + Digits(static_cast<int>(i), 2) + ".syx");
        const auto first = fileBytes.begin() + static_cast<std::ptrdiff_t>(i * DumpSize);
        const WriteResult written =
            ReplaceFileWithBytes(file, std::vector<uint8_t>(first, first + DumpSize));
        // The first failed write stops the loop. Files already written stay and are listed in
        // files, and the message counts them, e.g. "2 of 5 files were written".
        if (!written.ok) {
            result.code = -3;
            result.message = "Error:  not all Patches could be saved !\r\r\"" + PathText(file) +
                             "\"\r" + written.error + "\r\r" + std::to_string(result.files.size()) +
                             " of " + std::to_string(count) + " files were written.";
            return result;
        }
        result.files.push_back(file);
    }
    return result;
}

// ---- Saving all --------------------------------------------------------------------------

SaveAllResult SaveAllRamPatchesAsSyx(const fs::path &programFolder, const std::string &familyID,
                                     TSysExMemory *store, const LocalDateTime &now) {
    SaveAllResult result;
    // The family ID is checked before the store, so an unknown ID gives code -2 even when store is
    // null.
    const std::string deviceBase = DeviceBaseName(familyID);
    if (deviceBase.empty()) {
        result.code = -2;
        result.messages.push_back("Internal Error - wrong Synth ID !");
        return result;
    }
    if (!store) {
        result.code = -1;
        return result;
    }
    // Exceptions from building the path or creating the folder are caught here and turned into
    // code -1 with a message.
    try {
        result.folder = PathInFolder(programFolder, DateTimeStampText(now));
        const WriteResult made = CreateFolder(result.folder);
        if (!made.ok) {
            result.code = -1;
            result.messages.push_back("Error:  failed to create Directory");
            return result;
        }
    } catch (const std::exception &) {
        result.code = -1;
        result.messages.push_back("DEBUG - ForceDirectories() failed");
        return result;
    }

    bool corruptMessageShown = false;
    // Each slot is handled in its own try block. A wrong size or a failed write adds a message and
    // moves on to the next preset, while an exception ends the loop. In every case code stays 0,
    // and files lists only what was written.
    for (uint16_t i = 0; i < store->PatchCount(); ++i) {
        try {
            std::string name;
            store->GetPatchName(i, name);
            const fs::path file =
                PathInFolder(result.folder, SavedPatchFileName(deviceBase, i, name));
            const std::vector<uint8_t> &slot = store->Slot(i);
            // Only slots holding exactly one dump are written. The first wrong-sized slot adds the
            // corrupted message, and later ones are skipped without a message.
            if (slot.size() != DumpSize) {
                if (!corruptMessageShown) {
                    corruptMessageShown = true;
                    result.messages.push_back("Error:  Preset " + std::to_string(i) +
                                              " is corrupted and cannot be saved to file !" +
                                              "\r\r" + "Probably there's more corrupted patches" +
                                              "\r" + "but this message is only shown once !");
                }
                continue;
            }
            const WriteResult written = ReplaceFileWithBytes(file, slot);
            if (!written.ok) {
                result.messages.push_back(" Exception while saving file " + std::to_string(i) +
                                          "\r" + "PatchName = " + PathText(file));
                continue;
            }
            result.files.push_back(file);
        } catch (const std::exception &) {
            result.messages.push_back(
                " Exception while saving files !\r\ri = " + std::to_string(i) + "\r" +
                "SXMem.SysExData[i].Size " + std::to_string(store->Slot(i).size()));
            break;
        }
    }
    return result;
}

} // namespace tw
