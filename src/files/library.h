#pragma once
// The library: every patch in the .syx files under one folder, read without loading any of
// them, each with a digest of its sound, so that the same sound is found again under another
// file name, channel or patch number.
//
// The index is plain data: a background thread builds it (IndexLibrary, RefreshLibrary) and
// hands it over whole; filters and duplicate groups are computed from it on demand.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/datetime.h"

namespace tw {

// ---- One patch's sound -----------------------------------------------------------------

// FNV-1a (64 bit) over the bytes that make the sound of a dump: its family bytes (4-5, so
// that a Synth and a Bass II patch never count as one sound) and bytes 9-588, read after a
// name at the older place has been moved, as loading does. The channel (byte 6), the patch
// number (byte 8) and the name are left out: the same sound under two names has one
// fingerprint. 0 for anything but a whole dump.
uint64_t SoundFingerprint(const std::vector<uint8_t> &dump);
// The fingerprint continued over the patch name: two patches are duplicates in the library
// when their sound and their name are the same.
uint64_t SoundDigest(const std::vector<uint8_t> &dump);
// The digest as 16 lower-case hex digits.
std::string SoundDigestText(uint64_t digest);

// ---- The index -------------------------------------------------------------------------

struct LibraryPatch {
    int index = 0;       // place of the dump in its file, from 0
    int patchNumber = 0; // byte 8 of the dump
    std::string name;    // the patch name (older place included), as ReadableText
    uint64_t sound = 0;  // SoundDigest
};

// One .syx file, or one folder that could not be read. A file whose patches are all listed
// has an empty error; a file that is not a dump of either device has no patches and the
// reason; in a bank with some faulty dumps the good ones are listed and the error names the
// first faulty one.
struct LibraryFile {
    std::filesystem::path relativePath; // the file under the folder, as on disk
    std::string path;      // relativePath as ReadableText with '/' between the parts; a
                           // folder ends in '/'
    bool isFolder = false; // a folder that could not be read (error says why)
    int device = -1;       // DeviceSynth, DeviceBass2, or -1 when no dump is listed
    std::string error;     // one line; "" when every dump is listed
    std::uintmax_t size = 0;
    int64_t modified = 0; // the file's modification time as the file system keeps it
    LocalDateTime date;   // the same, as local date and time
    std::vector<LibraryPatch> patches;
};

struct LibraryIndex {
    std::filesystem::path folder;
    std::vector<LibraryFile> files; // in the byte order of relativePath
};

struct LibraryScanOptions {
    // Called on the thread that runs the scan: (files read or kept, .syx files found so far),
    // while the folders are walked (done 0, found a multiple of 100), once when they are
    // (0, found), about every 100th file and once at the end (found, found).
    std::function<void(size_t done, size_t found)> progress;
    // Set from any thread to stop the scan soon; the result is then marked cancelled.
    const std::atomic<bool> *cancel = nullptr;
};

// The .syx files under a folder, as a scan finds them (see IndexLibrary): relative paths in
// byte order, and the folders below that could not be read.
struct SyxFileList {
    std::vector<std::filesystem::path> files;
    std::vector<LibraryFile> folderProblems; // isFolder entries with their reason
    std::string folderError;                 // the folder itself cannot be read: why
    bool cancelled = false;
};
SyxFileList FindSyxFiles(const std::filesystem::path &folder,
                         const LibraryScanOptions &options = {});

// Lists the dumps of a file's bytes into file (device, error, patches) as a scan does. When
// dumps is given it receives, in the order of file.patches, each listed dump as the
// fingerprint reads it: a name at the older place moved.
void ListFileDumps(const std::vector<uint8_t> &bytes, LibraryFile &file,
                   std::vector<std::vector<uint8_t>> *dumps = nullptr);

struct LibraryScan {
    LibraryIndex index;
    std::string folderError; // the folder itself cannot be read: why ("" when it was read)
    bool cancelled = false;  // stopped early: the index is incomplete and should be dropped
    size_t filesRead = 0;    // files read this time; the others were kept from before
};

// Walks the folder and everything under it and reads every file whose name ends in ".syx"
// (in any case), on the calling thread and one more. Only regular files are read, each through the
// bounded read (at most 64 MiB); anything else named so is listed with its reason. Links to folders
// are followed, but no folder is walked twice, so a link loop ends. A folder that cannot be opened
// is listed with its reason.
LibraryScan IndexLibrary(const std::filesystem::path &folder,
                         const LibraryScanOptions &options = {});

// As IndexLibrary on previous.folder, but a file whose size and modification time are
// those of its entry in previous is not read again: the entry is kept.
LibraryScan RefreshLibrary(const LibraryIndex &previous, const LibraryScanOptions &options = {});

// ---- Reading the index -----------------------------------------------------------------

// One row: a patch of a file, or the file's own row (patch == kFileRow) for a file or
// folder with an error.
struct LibraryPlace {
    size_t file = 0;
    size_t patch = 0;
    bool operator==(const LibraryPlace &) const = default;
};
constexpr size_t kFileRow = static_cast<size_t>(-1);

// Groups of two or more patches with the same sound digest, anywhere in the index; each
// group in file order, the groups in the order of their first patch.
std::vector<std::vector<LibraryPlace>> DuplicateGroups(const LibraryIndex &index);

// The dump of one listed patch, read again from its file for loading or sending: !ok with
// a one-line reason when the file cannot be read or no longer holds that sound at that
// place (it changed since the scan: the library wants a refresh).
struct LibraryDumpRead {
    bool ok = false;
    std::vector<uint8_t> dump; // DumpSize bytes, exactly as in the file
    std::string error;
};
LibraryDumpRead ReadLibraryDump(const LibraryIndex &index, const LibraryPlace &place);

// Case-insensitive for ASCII and the Latin-1 letters (A-Z, À-Þ); the part "" is in every
// text.
bool ContainsIgnoringCase(std::string_view text, std::string_view part);
// The text with those letters in lower case: ContainsIgnoringCase compares folded texts.
std::string FoldCase(std::string_view text);

struct LibraryFilter {
    std::string text;       // looked for in the patch name and the file's path; "" any
    int device = -1;        // DeviceSynth or DeviceBass2; -1 any
    bool namesOnly = false; // look for text in patch names only
};

bool PatchMatches(const LibraryFile &file, const LibraryPatch &patch, const LibraryFilter &filter);

// The duplicate groups with only the patches the filter keeps; groups left with fewer than two
// are dropped.
std::vector<std::vector<LibraryPlace>> FilteredDuplicateGroups(const LibraryIndex &index,
                                                               const LibraryFilter &filter);

// The rows to show. Without duplicatesOnly: file after file, the file's own row when it has
// an error (and the device asked for is its own or any, and the text is "" or, without
// namesOnly, part of its path), then its matching patches. With duplicatesOnly: the
// matching patches of each duplicate group of which at least two match, group after group.
std::vector<LibraryPlace> FilterLibrary(const LibraryIndex &index, const LibraryFilter &filter,
                                        bool duplicatesOnly = false);

} // namespace tw
