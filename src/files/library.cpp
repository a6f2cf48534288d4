/*
 * Indexes a folder tree of .syx files into a list of files, sorted by path, and the patch dumps
 * each holds, then answers searches and duplicate queries over that list. A walk finds the .syx
 * paths without entering any folder twice. Two threads then read and examine the files, and each
 * dump that passes its header check gets a 64-bit digest of its sound bytes and decoded name.
 * RefreshLibrary passes the previous index so that unchanged files are copied rather than read,
 * which relies on that index being sorted by PathBefore. Places are (file, patch) pairs into the
 * index, and ReadLibraryDump reads the file again and checks the digest before it hands out a
 * dump.
 */
#include "files/library.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "files/codepage.h"
#include "files/filewrite.h"
#include "synth/devices.h"
#include "synth/patchname.h"
#include "synth/sysex.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace tw {
namespace fs = std::filesystem;

namespace {

// ---- The digest ------------------------------------------------------------------------

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;
// Bytes 9-588: the parameters and everything else below the name area.
constexpr size_t kSoundFirst = PatchNumberOffset + 1;
constexpr size_t kSoundEnd = NameAreaOffset;

// The 64-bit FNV-1a hash, continued from `hash`, so that several byte ranges chain into one value;
// starting from kFnvOffset gives the hash of a range alone.
uint64_t Fnv1a(uint64_t hash, const uint8_t *bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

// The dump must already have its name at the current place.
uint64_t FingerprintOfPrepared(const std::vector<uint8_t> &dump) {
    // Bytes 4 and 5, the family bytes, go in first, so the same sound bytes for the two devices
    // give different fingerprints; the name area is left out.
    const uint64_t hash = Fnv1a(kFnvOffset, dump.data() + 4, 2);
    return Fnv1a(hash, dump.data() + kSoundFirst, kSoundEnd - kSoundFirst);
}

// The same, continued over the name the dump decodes to.
uint64_t DigestOfPrepared(const std::vector<uint8_t> &dump, const std::string &name) {
    // The name's bytes follow the sound, so two dumps of the same sound under different names
    // differ here while SoundFingerprint still matches them.
    return Fnv1a(FingerprintOfPrepared(dump), reinterpret_cast<const uint8_t *>(name.data()),
                 name.size());
}

// Moves a name at the older place, as loading does, so that the name and the bytes below
// it read the same whichever layout wrote the dump.
std::string PrepareName(std::vector<uint8_t> &dump) {
    // The dump is changed in place; callers pass a copy or the scratch buffer.
    if (HasOldPlaceName(dump))
        MoveOldPlaceName(dump);
    return DecodePatchName(dump);
}

// ---- Examining one file ----------------------------------------------------------------

std::string FamilyText(uint8_t hi, uint8_t lo) {
    char text[8];
    // Two upper-case hex digits per byte, so 0x0A and 0x1F give "0A1F", the form compared with
    // familyID.
    std::snprintf(text, sizeof text, "%02X%02X", hi, lo);
    return text;
}

int DeviceOfFamily(uint8_t hi, uint8_t lo) {
    const std::string family = FamilyText(hi, lo);
    for (int i = 0; i < DeviceCount; ++i)
        if (family == DeviceByIndex(i)->familyID)
            return i;
    return -1;
}

// Why a dump is not listed, from the header check against the file's device (or against
// the Synth when no dump of the file names either device).
std::string DumpFault(const HeaderCheck &check, const std::vector<uint8_t> &dump, int device) {
    // Only a wrong-device fault in a file where no dump named a known device, and whose family
    // bytes FamilyName does not know, gets the bytes in its message; any other fault keeps the
    // header check's message.
    if (check.code == SYSEX_CHECK_WRONG_DEVICE && device < 0) {
        const std::string family = FamilyText(dump[4], dump[5]);
        if (FamilyName(family).empty())
            return "not a dump for the Synth or the Bass II (family bytes " + family + ")";
    }
    return check.message;
}

std::string TooShortText(size_t size) {
    return "too short for a Peavey Spectrum Synth SYX file (" + std::to_string(size) +
           (size == 1 ? " byte)" : " bytes)");
}

// Lists the dumps of the file's bytes; scratch is reused from file to file.
void ExamineBytes(const std::vector<uint8_t> &bytes, LibraryFile &file,
                  std::vector<uint8_t> &scratch, std::vector<std::vector<uint8_t>> *dumps) {
    // Whole dumps only: bytes past the last full DumpSize are not examined, and a file shorter
    // than one dump is a fault with no patches.
    const size_t count = bytes.size() / DumpSize;
    file.patches.clear();
    file.device = -1;
    if (count == 0) {
        file.error = TooShortText(bytes.size());
        return;
    }
    // The file's device is that of its first dump that names one of the two; every dump is
    // checked against it.
    int device = -1;
    // The search stops at the first dump whose family bytes name a device; when none does, the
    // Synth's family is the one checked against.
    for (size_t i = 0; i < count && device < 0; ++i)
        device = DeviceOfFamily(bytes[i * DumpSize + 4], bytes[i * DumpSize + 5]);
    const std::string familyID = DeviceByIndex(device < 0 ? DeviceSynth : device)->familyID;

    size_t faulty = 0;
    std::string firstFault;
    file.patches.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(i * DumpSize);
        // Each dump is copied into scratch, because PrepareName changes it and the file's bytes
        // stay as read.
        scratch.assign(first, first + static_cast<std::ptrdiff_t>(DumpSize));
        const HeaderCheck check = CheckSysExHeader(&scratch, familyID);
        if (check.code != SYSEX_CHECK_OK) {
            // Only the first fault is described: alone for a one-dump file, otherwise with the
            // dump's number and byte offset, such as "dump 2 at offset " followed by 2 * DumpSize.
            if (faulty++ == 0)
                firstFault = count == 1 ? DumpFault(check, scratch, device)
                                        : "dump " + std::to_string(i) + " at offset " +
                                              std::to_string(i * DumpSize) + ": " +
                                              DumpFault(check, scratch, device);
            continue;
        }
        LibraryPatch patch;
        patch.index = static_cast<int>(i);
        patch.patchNumber = scratch[PatchNumberOffset];
        const std::string name = PrepareName(scratch);
        patch.sound = DigestOfPrepared(scratch, name);
        patch.name = ReadableText(name);
        file.patches.push_back(std::move(patch));
        // The caller gets the prepared dump, its name moved to the current place.
        if (dumps)
            dumps->push_back(scratch);
    }
    // A file whose dumps all failed keeps device -1 even when its family was found.
    if (!file.patches.empty())
        file.device = device;
    file.error = firstFault;
    // E.g. 3 faults out of 10 dumps: the first fault, then "; 3 of 10 dumps are not listed"; a
    // single fault gets no count.
    if (faulty > 1)
        file.error += "; " + std::to_string(faulty) + " of " + std::to_string(count) +
                      " dumps are not listed";
}

// ---- Walking the folders ---------------------------------------------------------------

bool HasSyxName(const fs::path &name) {
    // Works on the native string, wide on Windows, and takes ".syx" in any mix of case.
    const auto &text = name.native();
    if (text.size() < 4)
        return false;
    const auto tail = text.substr(text.size() - 4);
    return tail[0] == '.' && (tail[1] == 's' || tail[1] == 'S') &&
           (tail[2] == 'y' || tail[2] == 'Y') && (tail[3] == 'x' || tail[3] == 'X');
}

std::string PathTextOf(const fs::path &relative) {
    return ReadableText(relative.generic_string());
}

// Tells folders apart whatever path leads to them, so that no folder is walked twice.
#if defined(_WIN32)
using FolderId = std::string;
// The canonical path stands for the folder, so two paths to it give the same id.
bool IdentifyFolder(const fs::path &folder, FolderId &id, std::string &problem) {
    std::error_code ec;
    const fs::path real = fs::canonical(folder, ec);
    if (ec) {
        problem = ec.message();
        return false;
    }
    id = real.generic_string();
    return true;
}
#else
using FolderId = std::pair<uintmax_t, uintmax_t>;
// The device and inode from stat, which follows links, so a link and its target give the same id.
bool IdentifyFolder(const fs::path &folder, FolderId &id, std::string &problem) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        problem = std::generic_category().message(errno);
        return false;
    }
    id = {static_cast<uintmax_t>(st.st_dev), static_cast<uintmax_t>(st.st_ino)};
    return true;
}
#endif

struct FolderEntry {
    enum Kind { Folder, LinkedFolder, Other } kind = Other;
    fs::path name;
};

// The entries of one folder; false when it cannot be opened. A problem met part way leaves
// what was listed before it, with the problem.
#if defined(_WIN32)
// Through Windows' own calls on the long form of the path: MinGW's folder iterator lists the
// working folder instead of a folder whose path is longer than 260 characters.
bool ListFolder(const fs::path &folder, std::vector<FolderEntry> &entries, std::string &problem) {
    // Maps the Windows errors met here to the generic messages the other build gets from
    // std::error_code; anything else reads as an I/O error.
    const auto reason = [](DWORD error) {
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return std::generic_category().message(ENOENT);
        case ERROR_ACCESS_DENIED:
            return std::generic_category().message(EACCES);
        case ERROR_DIRECTORY:
            return std::generic_category().message(ENOTDIR);
        default:
            return std::generic_category().message(EIO);
        }
    };
    const std::wstring name = LongPathForm(folder);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    // A path that exists but is not a folder is refused with the not-a-folder message.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        problem = attributes == INVALID_FILE_ATTRIBUTES ? reason(GetLastError())
                                                        : reason(ERROR_DIRECTORY);
        return false;
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((name + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        problem = reason(GetLastError());
        return false;
    }
    do {
        const std::wstring entryName = found.cFileName;
        // The search lists the folder itself and its parent; both are skipped so the walk cannot
        // loop on them.
        if (entryName == L"." || entryName == L"..")
            continue;
        FolderEntry entry;
        entry.name = entryName;
        const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        const bool isLink = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        // A folder that is also a reparse point counts as linked; any entry without the folder
        // attribute stays Other.
        if (isFolder)
            entry.kind = isLink ? FolderEntry::LinkedFolder : FolderEntry::Folder;
        entries.push_back(std::move(entry));
    } while (FindNextFileW(search, &found));
    const DWORD error = GetLastError();
    FindClose(search);
    // The loop ends when FindNextFileW fails; only a reason other than no-more-files is a problem,
    // and the entries listed so far stay.
    if (error != ERROR_NO_MORE_FILES)
        problem = reason(error);
    return true;
}
#else
bool ListFolder(const fs::path &folder, std::vector<FolderEntry> &entries, std::string &problem) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        problem = ec.message();
        return false;
    }
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        FolderEntry entry;
        entry.name = it->path().filename();
        std::error_code typeError;
        // symlink_status sees the entry itself, so a real folder is Folder and only a link whose
        // target is a folder is LinkedFolder; files, links to files and broken links are Other.
        const fs::file_type type = it->symlink_status(typeError).type();
        if (type == fs::file_type::directory)
            entry.kind = FolderEntry::Folder;
        else if (type == fs::file_type::symlink && fs::is_directory(it->status(typeError)))
            entry.kind = FolderEntry::LinkedFolder;
        entries.push_back(std::move(entry));
    }
    // An error met while stepping is kept as the problem, yet the folder still counts as opened.
    if (ec)
        problem = ec.message();
    return true;
}
#endif

struct Walk {
    std::vector<fs::path> files;             // relative paths of the .syx entries
    std::vector<LibraryFile> folderProblems; // folders that could not be read
    // Set when the root cannot be identified or opened; FindSyxFiles then hands back nothing else.
    std::string rootProblem;
    bool cancelled = false;
};

// Wraps the caller's cancel flag and progress callback; it keeps a reference to the options, which
// must outlive it.
class Progress {
  public:
    explicit Progress(const LibraryScanOptions &options) : options_(options) {}
    bool Cancelled() const {
        return options_.cancel && options_.cancel->load(std::memory_order_relaxed);
    }
    void Report(size_t done, size_t found, bool always = false) {
        if (!options_.progress)
            return;
        // During the walk done is 0 and found counts up, so every 100th file found is reported;
        // always forces a report whatever the count.
        const size_t step = done == 0 ? found : done;
        if (always || (step > 0 && step % 100 == 0))
            options_.progress(done, found);
    }

  private:
    const LibraryScanOptions &options_;
};

LibraryFile FolderProblem(const fs::path &relative, const std::string &problem) {
    LibraryFile entry;
    entry.relativePath = relative;
    entry.isFolder = true;
    entry.path = PathTextOf(relative);
    // Folder rows end in "/", so the root's empty relative path would read just "/".
    if (entry.path.empty() || entry.path.back() != '/')
        entry.path += '/';
    entry.error = "the folder cannot be read: " + problem;
    return entry;
}

// Depth first through the real folders; links to folders wait until every real folder has
// been walked, so that a file reachable both ways is listed under its real path.
Walk WalkFolder(const fs::path &root, Progress &progress) {
    Walk walk;
    std::set<FolderId> visited;
    // The empty relative path stands for the root itself.
    std::vector<fs::path> pending{fs::path()};
    std::vector<fs::path> linked;
    size_t nextLinked = 0;
    while (!pending.empty() || nextLinked < linked.size()) {
        if (progress.Cancelled()) {
            walk.cancelled = true;
            return walk;
        }
        fs::path relative;
        // pending is a stack, so real folders are walked depth first; linked folders are taken in
        // the order met, one at a time once pending is empty, and their real subfolders go back
        // onto pending.
        if (!pending.empty()) {
            relative = std::move(pending.back());
            pending.pop_back();
        } else {
            relative = linked[nextLinked++];
        }
        const fs::path folder = relative.empty() ? root : root / relative;
        std::string problem;
        FolderId id;
        // A folder that cannot be identified becomes a folder problem, or the root problem for the
        // root.
        if (!IdentifyFolder(folder, id, problem)) {
            if (relative.empty())
                walk.rootProblem = problem;
            else
                walk.folderProblems.push_back(FolderProblem(relative, problem));
            continue;
        }
        // A folder already walked under another path or through a link is skipped, so a loop of
        // links ends.
        if (!visited.insert(id).second)
            continue;
        std::vector<FolderEntry> entries;
        std::string listProblem;
        const bool opened = ListFolder(folder, entries, listProblem);
        // Only the root stops here; an unopened subfolder has no entries, and its problem is
        // pushed below as a folder row.
        if (!opened && relative.empty()) {
            walk.rootProblem = listProblem;
            continue;
        }
        for (const FolderEntry &entry : entries) {
            if (entry.kind == FolderEntry::Folder) {
                pending.push_back(relative / entry.name);
            } else if (entry.kind == FolderEntry::LinkedFolder) {
                linked.push_back(relative / entry.name);
            } else if (HasSyxName(entry.name)) {
                walk.files.push_back(relative / entry.name);
                progress.Report(0, walk.files.size());
            }
        }
        // A folder that fails part way keeps what was listed before the fault.
        if (!listProblem.empty())
            walk.folderProblems.push_back(FolderProblem(relative, listProblem));
    }
    return walk;
}

struct Stamp {
    std::uintmax_t size = 0;
    int64_t modified = 0;
    std::time_t seconds = 0;
};

// One look at the file for the refresh check and the date shown.
#if defined(_WIN32)
Stamp StampOf(const fs::path &file) {
    Stamp stamp;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(file, ec);
    // A look that fails leaves its fields 0.
    if (!ec)
        stamp.size = size;
    const fs::file_time_type time = fs::last_write_time(file, ec);
    if (!ec) {
        stamp.modified = static_cast<int64_t>(time.time_since_epoch().count());
        // The file clock's time is taken to system_clock and then to time_t for the date shown.
        stamp.seconds = std::chrono::system_clock::to_time_t(
            std::chrono::time_point_cast<std::chrono::system_clock::duration>(
                std::chrono::file_clock::to_sys(time)));
    }
    return stamp;
}
#else
Stamp StampOf(const fs::path &file) {
    Stamp stamp;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0) {
        stamp.size = static_cast<std::uintmax_t>(st.st_size);
        // Seconds and nanoseconds in one number, so a change within the same second still differs.
        stamp.modified = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp.seconds = st.st_mtim.tv_sec;
    }
    return stamp;
}
#endif

// Files are kept in the byte order of their paths, which sorts faster than comparing them
// part by part.
bool PathBefore(const fs::path &a, const fs::path &b) {
    // Byte order of the native strings, wide characters on Windows; every sort and search of the
    // index has to use this same order.
    return a.native() < b.native();
}

const LibraryFile *EntryIn(const LibraryIndex &index, const fs::path &relative) {
    // The binary search needs index.files sorted by PathBefore, as Scan leaves them; a folder row
    // with the same path gives null.
    const auto it = std::lower_bound(
        index.files.begin(), index.files.end(), relative,
        [](const LibraryFile &f, const fs::path &p) { return PathBefore(f.relativePath, p); });
    if (it == index.files.end() || it->relativePath.native() != relative.native() || it->isFolder)
        return nullptr;
    return &*it;
}

// The entry of one file: kept from previous when its size and time are the same, else read.
void ReadEntry(const fs::path &folder, const fs::path &relative, const LibraryIndex *previous,
               LibraryFile &entry, std::vector<uint8_t> &scratch, std::atomic<size_t> &filesRead) {
    const fs::path full = folder / relative;
    const Stamp stamp = StampOf(full);
    const LibraryFile *before = previous ? EntryIn(*previous, relative) : nullptr;
    // Only an entry read without error is reused, so a file that failed is tried again; a size or
    // time that could not be read is 0 and matches only an earlier 0.
    if (before && before->error.empty() && before->size == stamp.size &&
        before->modified == stamp.modified) {
        // The copy keeps the earlier patches and digests; filesRead counts only files read anew.
        entry = *before;
        return;
    }
    entry.relativePath = relative;
    entry.path = PathTextOf(relative);
    entry.size = stamp.size;
    entry.modified = stamp.modified;
    entry.date = LocalDateTimeAt(stamp.seconds);
    const ReadResult read = ReadWholeFile(full);
    if (read.ok)
        ExamineBytes(read.bytes, entry, scratch, nullptr);
    else
        entry.error = "cannot be read: " + read.error;
    ++filesRead;
}

LibraryScan Scan(const fs::path &folder, const LibraryIndex *previous,
                 const LibraryScanOptions &options) {
    LibraryScan scan;
    scan.index.folder = folder;
    Progress progress(options);
    // The paths come back sorted by PathBefore, and files[i] is filled from walk.files[i].
    SyxFileList walk = FindSyxFiles(folder, options);
    if (!walk.folderError.empty()) {
        scan.folderError = walk.folderError;
        return scan;
    }
    if (walk.cancelled) {
        scan.cancelled = true;
        return scan;
    }
    const size_t found = walk.files.size();
    progress.Report(0, found, true);

    // Two readers: while one waits for the disk the other examines what it read.
    std::vector<LibraryFile> &files = scan.index.files;
    // Each slot is written only by the thread that took its index from next, so the two threads
    // never share an entry.
    files.resize(found);
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};
    std::atomic<size_t> filesRead{0};
    std::atomic<bool> stopped{false};
    const auto readFiles = [&](bool reports) {
        std::vector<uint8_t> scratch;
        scratch.reserve(DumpSize);
        size_t reported = 0;
        for (size_t i; (i = next.fetch_add(1)) < found;) {
            // On cancel this thread stops at once; the other one stops at its next file.
            if (progress.Cancelled()) {
                stopped = true;
                return;
            }
            try {
                // An exception while reading becomes an error on that file instead of ending the
                // scan.
                ReadEntry(folder, walk.files[i], previous, files[i], scratch, filesRead);
            } catch (const std::exception &e) {
                files[i].relativePath = walk.files[i];
                files[i].path = PathTextOf(walk.files[i]);
                files[i].error = std::string("cannot be read: ") + e.what();
            }
            const size_t now = done.fetch_add(1) + 1;
            // Only the calling thread reports, each time done passes a new hundred, leaving the
            // last count to the end: 250 files give reports at 100 and 200, then 250 after the
            // sort.
            if (reports && now < found && now / 100 > reported / 100) {
                reported = now;
                progress.Report(now, found, true);
            }
        }
    };
    std::thread helper;
    try {
        // When no thread can be made, the calling thread reads every file alone.
        helper = std::thread(readFiles, false);
    } catch (const std::system_error &) {
        // No second thread to be had: this one reads every file.
    }
    readFiles(true);
    if (helper.joinable())
        helper.join();
    scan.filesRead = filesRead;
    // A cancelled scan comes back with part of its entries filled and cancelled set.
    if (stopped) {
        scan.cancelled = true;
        return scan;
    }
    // The folder rows are added after the files, and the sort puts each among the files by its
    // path.
    for (LibraryFile &problem : walk.folderProblems)
        files.push_back(std::move(problem));
    std::sort(files.begin(), files.end(), [](const LibraryFile &a, const LibraryFile &b) {
        return PathBefore(a.relativePath, b.relativePath);
    });
    progress.Report(found, found, true);
    return scan;
}

} // namespace

// ---- Case folding ----------------------------------------------------------------------

// ASCII A-Z, and À-Þ (C3 80 - C3 9E in UTF-8, without × at C3 97), to lower case.
std::string FoldCase(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        const auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            const auto next = static_cast<unsigned char>(out[i + 1]);
            // The byte after C3 is raised by 0x20, so C3 80 becomes C3 A0; the loop then steps
            // past it, and a second byte is never read as a first.
            if (next >= 0x80 && next <= 0x9E && next != 0x97)
                out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return out;
}

SyxFileList FindSyxFiles(const fs::path &folder, const LibraryScanOptions &options) {
    Progress progress(options);
    Walk walk = WalkFolder(folder, progress);
    SyxFileList list;
    list.folderError = std::move(walk.rootProblem);
    list.cancelled = walk.cancelled;
    // A root problem or a cancel leaves the files and folder problems empty.
    if (list.folderError.empty() && !list.cancelled) {
        std::sort(walk.files.begin(), walk.files.end(), PathBefore);
        list.files = std::move(walk.files);
        list.folderProblems = std::move(walk.folderProblems);
    }
    return list;
}

void ListFileDumps(const std::vector<uint8_t> &bytes, LibraryFile &file,
                   std::vector<std::vector<uint8_t>> *dumps) {
    std::vector<uint8_t> scratch;
    scratch.reserve(DumpSize);
    // A scratch buffer of its own, so separate calls share nothing.
    ExamineBytes(bytes, file, scratch, dumps);
}

uint64_t SoundFingerprint(const std::vector<uint8_t> &dump) {
    // Any size other than one dump gives 0.
    if (dump.size() != DumpSize)
        return 0;
    // Only a dump with its name at the old place is copied, so the caller's dump is never changed.
    if (!HasOldPlaceName(dump))
        return FingerprintOfPrepared(dump);
    std::vector<uint8_t> copy = dump;
    MoveOldPlaceName(copy);
    return FingerprintOfPrepared(copy);
}

uint64_t SoundDigest(const std::vector<uint8_t> &dump) {
    if (dump.size() != DumpSize)
        return 0;
    // PrepareName changes the dump, hence the copy.
    std::vector<uint8_t> copy = dump;
    const std::string name = PrepareName(copy);
    return DigestOfPrepared(copy, name);
}

std::string SoundDigestText(uint64_t digest) {
    char text[24];
    // Sixteen lower-case hex digits with leading zeros, so every digest has the same width.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(digest));
    return text;
}

LibraryScan IndexLibrary(const fs::path &folder, const LibraryScanOptions &options) {
    return Scan(folder, nullptr, options);
}

LibraryScan RefreshLibrary(const LibraryIndex &previous, const LibraryScanOptions &options) {
    return Scan(previous.folder, &previous, options);
}

std::vector<std::vector<LibraryPlace>> DuplicateGroups(const LibraryIndex &index) {
    std::vector<std::pair<uint64_t, LibraryPlace>> all;
    for (size_t f = 0; f < index.files.size(); ++f)
        for (size_t p = 0; p < index.files[f].patches.size(); ++p)
            all.push_back({index.files[f].patches[p].sound, {f, p}});
    // Within one digest the places stay in file order, as they were collected.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::vector<LibraryPlace>> groups;
    for (size_t i = 0; i < all.size();) {
        size_t j = i + 1;
        while (j < all.size() && all[j].first == all[i].first)
            ++j;
        // Only digests found at least twice make a group, its places in file order from the stable
        // sort.
        if (j - i >= 2) {
            std::vector<LibraryPlace> group;
            for (size_t k = i; k < j; ++k)
                group.push_back(all[k].second);
            groups.push_back(std::move(group));
        }
        i = j;
    }
    // Groups ordered by their first place follow the file order of the index.
    std::sort(groups.begin(), groups.end(), [](const auto &a, const auto &b) {
        return std::pair(a[0].file, a[0].patch) < std::pair(b[0].file, b[0].patch);
    });
    return groups;
}

LibraryDumpRead ReadLibraryDump(const LibraryIndex &index, const LibraryPlace &place) {
    LibraryDumpRead result;
    // A place out of range is refused before any file is read.
    if (place.file >= index.files.size() || place.patch >= index.files[place.file].patches.size()) {
        result.error = "no such patch in the library";
        return result;
    }
    const LibraryFile &file = index.files[place.file];
    const LibraryPatch &patch = file.patches[place.patch];
    const ReadResult read = ReadWholeFile(index.folder / file.relativePath);
    if (!read.ok) {
        result.error = file.path + ": cannot be read: " + read.error;
        return result;
    }
    // patch.index counts every dump in the file, faulty ones too, so the dump lies at index times
    // DumpSize.
    const size_t offset = static_cast<size_t>(patch.index) * DumpSize;
    if (read.bytes.size() >= offset + DumpSize) {
        const auto first = read.bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        result.dump.assign(first, first + static_cast<std::ptrdiff_t>(DumpSize));
    }
    // A file shortened or rewritten since the scan fails the size or digest check, so a dump other
    // than the one listed is never handed out.
    if (result.dump.empty() || SoundDigest(result.dump) != patch.sound) {
        result.dump.clear();
        result.error =
            file.path + ": the file has changed since it was listed; refresh the library";
        return result;
    }
    result.ok = true;
    return result;
}

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    // An empty part matches anything, so an empty filter text keeps every patch that passes the
    // device filter.
    if (part.empty())
        return true;
    return FoldCase(text).find(FoldCase(part)) != std::string::npos;
}

bool PatchMatches(const LibraryFile &file, const LibraryPatch &patch, const LibraryFilter &filter) {
    if (filter.device >= 0 && file.device != filter.device)
        return false;
    // The text matches the patch name, or also the file's path unless namesOnly is set.
    return ContainsIgnoringCase(patch.name, filter.text) ||
           (!filter.namesOnly && ContainsIgnoringCase(file.path, filter.text));
}

std::vector<std::vector<LibraryPlace>> FilteredDuplicateGroups(const LibraryIndex &index,
                                                               const LibraryFilter &filter) {
    std::vector<std::vector<LibraryPlace>> kept;
    for (const std::vector<LibraryPlace> &group : DuplicateGroups(index)) {
        std::vector<LibraryPlace> matching;
        for (const LibraryPlace &place : group) {
            const LibraryFile &file = index.files[place.file];
            if (PatchMatches(file, file.patches[place.patch], filter))
                matching.push_back(place);
        }
        // A group left with one match is no longer a duplicate and is dropped.
        if (matching.size() >= 2)
            kept.push_back(std::move(matching));
    }
    return kept;
}

std::vector<LibraryPlace> FilterLibrary(const LibraryIndex &index, const LibraryFilter &filter,
                                        bool duplicatesOnly) {
    std::vector<LibraryPlace> rows;
    if (duplicatesOnly) {
        // Rows come group after group, with the members of a group side by side.
        for (const std::vector<LibraryPlace> &group : FilteredDuplicateGroups(index, filter))
            rows.insert(rows.end(), group.begin(), group.end());
        return rows;
    }
    for (size_t f = 0; f < index.files.size(); ++f) {
        const LibraryFile &file = index.files[f];
        // A file with an error gets a row of its own, kFileRow, when its device fits the filter
        // and the text is empty or, unless namesOnly is set, found in its path; its good patches
        // follow as rows of their own.
        if (!file.error.empty() && (filter.device < 0 || filter.device == file.device) &&
            (filter.text.empty() ||
             (!filter.namesOnly && ContainsIgnoringCase(file.path, filter.text))))
            rows.push_back({f, kFileRow});
        for (size_t p = 0; p < file.patches.size(); ++p)
            if (PatchMatches(file, file.patches[p], filter))
                rows.push_back({f, p});
    }
    return rows;
}

} // namespace tw
