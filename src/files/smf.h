#pragma once
// Standard MIDI File export of the patch store: format 0, one track, 120 ticks per quarter
// note; each full dump becomes one System Exclusive event 20 ticks after the one before, so
// a sequencer playing the file sends the patches to the module one after the other.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/datetime.h"

namespace tw {

class TSysExMemory;

// An in-memory byte stream with a position: writing at the end appends, writing inside
// overwrites (the track length is written over its placeholder at the end).
struct SmfStream {
    std::vector<uint8_t> bytes;
    size_t position = 0;
    // Texts the window shows after the write (a too-big value, an unsupported format).
    std::vector<std::string> messages;

    void Put(uint8_t b);
    void Seek(size_t offset) { position = offset; }
};

constexpr uint32_t kSmfMaxVarLength = 0x0FFFFFFF;
constexpr int kSmfDivision = 120;
constexpr uint32_t kSmfDumpDelta = 20;
constexpr size_t kSmfTrackLengthOffset = 18;

// The value as `count` big-endian bytes (0 writes nothing, more than 4 counts as 4).
int WriteBigEndian(SmfStream &s, uint32_t value, int count);
// A variable-length quantity; returns its byte count 1-4. A value above 0FFFFFFF writes
// nothing, returns 0 and leaves "ERROR in writeVarLength:\rVAR too big !" in the messages.
int writeVarLength(SmfStream &s, uint32_t value);
// The 14-byte MThd chunk. Only format 0 is written; another format is noted in the messages.
int WriteSmfHeader(SmfStream &s, int format, int trackCount, int division);
// "MTrk" and a zero length (8 bytes).
int WriteTrackHeader(SmfStream &s);
// delta, FF, type, length, text. Writes nothing for an empty text, a text of 128 bytes or
// more, or the text "-". Types: 3 track name, 4 instrument name, 2 copyright notice.
int WriteMetaText(SmfStream &s, uint32_t delta, const std::string &text, uint8_t type);
// delta, F0, length of the dump less one, the dump from its second byte on (F7 included).
int WriteSysExEvent(SmfStream &s, uint32_t delta, const std::vector<uint8_t> &dump);
// delta, FF 2F 00.
int WriteEndOfTrack(SmfStream &s, uint32_t delta);

// The whole file in memory: the three meta texts, one event per slot of exactly dumpSize
// bytes in slot order, the end of track. Empty title/copyright/instrument mean "none" and
// give "SysEx", "No Copyright" and "untitled Device".
struct SmfImage {
    std::vector<uint8_t> bytes;
    int dumpCount = -1; // -1: the header could not be written
    std::vector<std::string> messages;
};
SmfImage BuildSmfImage(const TSysExMemory &store, const std::string &title, size_t dumpSize,
                       const std::string &copyright, const std::string &instrument);

struct [[nodiscard]] SmfWriteResult {
    // Number of dumps written; -1 the header could not be written; -2 a folder or file
    // could not be written (message says which).
    int result = 0;
    std::string message;                      // empty when there is nothing to show
    std::vector<std::filesystem::path> files; // the files written, in order
};

// Writes basePath + ".mid", replacing any file of that name.
SmfWriteResult WriteSmfFile(const std::filesystem::path &basePath, const TSysExMemory &store,
                            const std::string &title, size_t dumpSize,
                            const std::string &copyright = {}, const std::string &instrument = {});
// One file per full dump: basePath + " " + NN + ".mid" (NN the preset number, two digits at
// least). The result is the total of dumps written; a failed file stops the export.
SmfWriteResult WriteSmfFilePerPatch(const std::filesystem::path &basePath,
                                    const TSysExMemory &store, const std::string &title,
                                    size_t dumpSize, const std::string &copyright = {},
                                    const std::string &instrument = {});

// "Spectrum Synth - 64 RAM Patches as SMF file - " + date.
std::string SmfExportSubfolderName(const LocalDateTime &now);

// The export command: creates programFolder/subfolderName, then asks (through the callback,
// which the window answers with its Yes/No box "Do You want to save every Patch into a
// separate MIDI file ?") and writes "All Patches.mid" or one file per patch. A result below 1
// comes with "Write File failed !\r\rResult = " + result; a folder or file that cannot be
// written comes with its own message and result -2. The question is not asked when the
// folder cannot be made.
SmfWriteResult SaveStoreAsMidiFile(const std::filesystem::path &programFolder,
                                   const TSysExMemory &store, const std::string &subfolderName,
                                   const std::function<bool()> &askSeparateFiles);

extern const char *const kSmfExportQuestion;
extern const char *const kSmfExportTitle; // "Peavey Spectrum Synth", for both devices

} // namespace tw
