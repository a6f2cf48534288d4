/*
 * Builds a format 0 Standard MIDI File of the patch store in memory and writes it, whole or one
 * file per dump. Each Write helper appends one piece to an SmfStream and returns its byte count.
 * BuildSmfImage chains them in file order (header, track header with a zero length, meta texts,
 * SysEx events, end of track), adds up the track's bytes and then seeks back to overwrite the
 * length placeholder. Problems the helpers meet go into the stream's messages, which travel with
 * the image. SaveStoreAsMidiFile creates the folder and chooses between WriteSmfFile and
 * WriteSmfFilePerPatch, which feeds WriteSmfFile a one-slot store per dump.
 */
#include "files/smf.h"

#include <cstdio>

#include "files/filewrite.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"

namespace tw {
namespace fs = std::filesystem;

const char *const kSmfExportQuestion =
    "Do You want to save every Patch into a separate MIDI file ?";
const char *const kSmfExportTitle = "Peavey Spectrum Synth";

namespace {

// "%02d": 5 gives "05", 63 gives "63", 100 gives "100".
std::string TwoDigitNumber(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

// The suffix is added to the file name as text, not as an extension: "All Patches" and ".mid" give
// "All Patches.mid", and a dot already in the name is kept.
fs::path WithSuffix(const fs::path &basePath, const std::string &suffix) {
    return basePath.parent_path() / PathFromText(PathText(basePath.filename()) + suffix);
}

std::string WriteFailedText(int result) {
    return "Write File failed !\r\rResult = " + std::to_string(result);
}

} // namespace

// Overwrites while the position lies inside the bytes, else appends. The position moves on by one
// either way, so after a Seek back, each Put covers the next byte.
void SmfStream::Put(uint8_t b) {
    if (position < bytes.size())
        bytes[position] = b;
    else
        bytes.push_back(b);
    ++position;
}

// Most significant byte first: 6 with count 4 gives 00 00 00 06. Bytes above count are dropped:
// 0x1234 with count 1 gives 34.
int WriteBigEndian(SmfStream &s, uint32_t value, int count) {
    if (count <= 0)
        return 0;
    if (count > 4)
        count = 4;
    for (int i = count - 1; i >= 0; --i)
        s.Put(static_cast<uint8_t>(value >> (8 * i)));
    return count;
}

// buffer holds the groups in reverse: the lowest 7 bits sit in its low byte without the high bit,
// and each further group is shifted in below it with 0x80 set. The bytes then leave from the low
// end, so the highest group comes first. For 200: buffer 0x48, value 1, buffer 0x4881, count 2,
// output 81 48.
int writeVarLength(SmfStream &s, uint32_t value) {
    if (value > kSmfMaxVarLength) {
        // Nothing is written: a truncated quantity would shift every byte after it.
        s.messages.push_back("ERROR in writeVarLength:\rVAR too big !");
        return 0;
    }
    uint32_t buffer = value & 0x7F;
    int count = 1;
    while ((value >> 7) != 0) {
        value >>= 7;
        buffer = (buffer << 8) | 0x80 | (value & 0x7F);
        ++count;
    }
    for (int i = 0; i < count; ++i) {
        s.Put(static_cast<uint8_t>(buffer & 0xFF));
        buffer >>= 8;
    }
    return count;
}

// "MThd", the length 6 as four bytes, then format, track count and division as two bytes each: 8 +
// 6 = 14 bytes. Only the low byte of trackCount is written.
int WriteSmfHeader(SmfStream &s, int format, int trackCount, int division) {
    if (format != 0) {
        s.messages.push_back("Function does NOT write SMF Format" + std::to_string(format) +
                             "\rFormat 0  will be written instead !");
        format = 0;
    }
    for (char c : std::string("MThd"))
        s.Put(static_cast<uint8_t>(c));
    int n = 4 + WriteBigEndian(s, 6, 4);
    s.Put(0x00);
    s.Put(static_cast<uint8_t>(format));
    s.Put(0x00);
    s.Put(static_cast<uint8_t>(trackCount));
    s.Put(static_cast<uint8_t>((division >> 8) & 0xFF));
    s.Put(static_cast<uint8_t>(division & 0xFF));
    return n + 6;
}

// The zero length is overwritten by BuildSmfImage at offset 18, just after the 14-byte header and
// "MTrk".
int WriteTrackHeader(SmfStream &s) {
    for (char c : std::string("MTrk"))
        s.Put(static_cast<uint8_t>(c));
    return 4 + WriteBigEndian(s, 0, 4);
}

// Texts below 128 bytes keep the length to one byte. The count covers the delta, FF, the type, the
// length and the text.
int WriteMetaText(SmfStream &s, uint32_t delta, const std::string &text, uint8_t type) {
    if (text.empty() || text.size() >= 128 || text == "-")
        return 0;
    int n = writeVarLength(s, delta);
    s.Put(0xFF);
    s.Put(type);
    n += 2;
    n += writeVarLength(s, static_cast<uint32_t>(text.size()));
    for (char c : text)
        s.Put(static_cast<uint8_t>(c));
    return n + static_cast<int>(text.size());
}

// The stored dump begins with F0, which the event writes itself, so the length and the copied
// bytes start at the dump's second byte: a 10-byte dump gives length 9, then bytes 1-9.
int WriteSysExEvent(SmfStream &s, uint32_t delta, const std::vector<uint8_t> &dump) {
    if (dump.empty())
        return 0;
    int n = writeVarLength(s, delta);
    s.Put(0xF0);
    ++n;
    n += writeVarLength(s, static_cast<uint32_t>(dump.size() - 1));
    for (size_t i = 1; i < dump.size(); ++i)
        s.Put(dump[i]);
    return n + static_cast<int>(dump.size() - 1);
}

int WriteEndOfTrack(SmfStream &s, uint32_t delta) {
    int n = writeVarLength(s, delta);
    s.Put(0xFF);
    s.Put(0x2F);
    s.Put(0x00);
    return n + 3;
}

// trackBytes counts only the bytes after the track's length field, as that length requires.
// dumpCount stays -1 only when the header count is not 14. The meta texts and the end of track sit
// at delta 0; each dump follows the one before by kSmfDumpDelta ticks.
SmfImage BuildSmfImage(const TSysExMemory &store, const std::string &title, size_t dumpSize,
                       const std::string &copyright, const std::string &instrument) {
    SmfImage image;
    SmfStream s;
    if (WriteSmfHeader(s, 0, 1, kSmfDivision) != 14) {
        image.messages = std::move(s.messages);
        return image;
    }
    WriteTrackHeader(s);
    uint32_t trackBytes = 0;
    trackBytes += WriteMetaText(s, 0, title.empty() ? "SysEx" : "SysEx " + title, 3);
    trackBytes += WriteMetaText(s, 0, instrument.empty() ? "untitled Device" : instrument, 4);
    trackBytes += WriteMetaText(s, 0, copyright.empty() ? "No Copyright" : copyright, 2);
    int dumps = 0;
    for (uint16_t i = 0; i < store.PatchCount(); ++i) {
        const std::vector<uint8_t> &slot = store.Slot(i);
        if (slot.size() == dumpSize && !slot.empty()) {
            trackBytes += WriteSysExEvent(s, kSmfDumpDelta, slot);
            ++dumps;
        }
    }
    trackBytes += WriteEndOfTrack(s, 0);
    s.Seek(kSmfTrackLengthOffset);
    WriteBigEndian(s, trackBytes, 4);
    image.bytes = std::move(s.bytes);
    image.dumpCount = dumps;
    image.messages = std::move(s.messages);
    return image;
}

// An image without dumps is still written and gives result 0; SaveStoreAsMidiFile then adds its
// failure text. Result -1 comes with no message.
SmfWriteResult WriteSmfFile(const fs::path &basePath, const TSysExMemory &store,
                            const std::string &title, size_t dumpSize, const std::string &copyright,
                            const std::string &instrument) {
    SmfWriteResult result;
    SmfImage image = BuildSmfImage(store, title, dumpSize, copyright, instrument);
    if (image.dumpCount < 0) {
        result.result = -1;
        return result;
    }
    const fs::path file = WithSuffix(basePath, ".mid");
    const WriteResult written = ReplaceFileWithBytes(file, image.bytes);
    if (!written.ok) {
        result.result = -2;
        result.message = "Write File failed !\r\r\"" + PathText(file) + "\"\r" + written.error;
        return result;
    }
    result.result = image.dumpCount;
    result.files.push_back(file);
    return result;
}

// Each full slot is copied into a one-slot store and written under its slot index: slot 7 gives
// "<base> 07.mid". Skipped slots leave gaps in the numbers; with no full slot the result is 0 and
// no file is made.
SmfWriteResult WriteSmfFilePerPatch(const fs::path &basePath, const TSysExMemory &store,
                                    const std::string &title, size_t dumpSize,
                                    const std::string &copyright, const std::string &instrument) {
    SmfWriteResult total;
    TSysExMemory single(1);
    for (uint16_t i = 0; i < store.PatchCount(); ++i) {
        const std::vector<uint8_t> &slot = store.Slot(i);
        if (slot.empty() || slot.size() != dumpSize)
            continue;
        single.Slot(0) = slot;
        const fs::path name = WithSuffix(basePath, " " + TwoDigitNumber(i));
        SmfWriteResult one = WriteSmfFile(name, single, title, dumpSize, copyright, instrument);
        if (one.result < 0) {
            // The files saved so far stay; the message names the one that failed.
            total.result = one.result;
            total.message = one.message;
            return total;
        }
        total.result += one.result;
        total.files.insert(total.files.end(), one.files.begin(), one.files.end());
    }
    return total;
}

std::string SmfExportSubfolderName(const LocalDateTime &now) {
    return "Spectrum Synth - 64 RAM Patches as SMF file - " + DateText(now);
}

SmfWriteResult SaveStoreAsMidiFile(const fs::path &programFolder, const TSysExMemory &store,
                                   const std::string &subfolderName,
                                   const std::function<bool()> &askSeparateFiles) {
    SmfWriteResult result;
    const fs::path folder = PathInFolder(programFolder, subfolderName);
    const WriteResult made = CreateFolder(folder);
    if (!made.ok) {
        result.result = -2;
        result.message =
            "Error:  failed to create Directory\r\r\"" + PathText(folder) + "\"\r" + made.error;
        return result;
    }
    const fs::path basePath = folder / "All Patches";
    const bool separate = askSeparateFiles && askSeparateFiles();
    result = separate ? WriteSmfFilePerPatch(basePath, store, kSmfExportTitle, DumpSize)
                      : WriteSmfFile(basePath, store, kSmfExportTitle, DumpSize);
    // Result 0 (no full dump) or -1 gets the generic text; -2 keeps the message naming the folder
    // or file.
    if (result.result < 1 && result.message.empty())
        result.message = WriteFailedText(result.result);
    return result;
}

} // namespace tw
