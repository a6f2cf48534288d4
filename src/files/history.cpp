/*
 * Builds and parses the file names of preset backups, lists the backups of a folder in order, and
 * keeps the folder within kHistoryKept of them. BackupPreset reverses BackupFileName, and
 * ListBackups uses it to pick backups out of the folder. WriteBackup names the file after the
 * patch name inside the dump and finds a free name. It writes the file, then lists the folder
 * again and removes the oldest entries. NewestBackup and RemoveBackup serve the undo: take the
 * last entry listed, and remove it once it has gone back.
 */
#include "files/history.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "files/syxfiles.h"
#include "synth/sysex.h"
#include "synth/sysexmemory.h"
#include "synth/transfer.h"

namespace tw {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kStampLength = 19; // "YYYY-MM-DD HH-MM-SS"
constexpr const char *kPresetWord = " preset ";
constexpr const char *kExtension = ".syx";

// True only when text holds count characters from `from` on and each is a decimal digit; the size
// check comes first, so a short name is refused rather than read past its end.
bool Digits(const std::string &text, std::size_t from, std::size_t count) {
    if (text.size() < from + count)
        return false;
    for (std::size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

bool IsStamp(const std::string &text) {
    // Digits and separators at their places: 2021-01-17 14-05-09.
    static const char kShape[] = "dddd-dd-dd dd-dd-dd";
    if (text.size() < kStampLength)
        return false;
    // Each place of the shape is either a digit or a separator that must match exactly, so
    // "2021-1-17 ..." fails at place 6; only the first 19 characters are looked at.
    for (std::size_t i = 0; i < kStampLength; ++i) {
        if (kShape[i] == 'd' ? !Digits(text, i, 1) : text[i] != kShape[i])
            return false;
    }
    return true;
}

// The name comes from loading the dump into a one-slot memory; when the dump does not fill the
// slot the name stays empty, and BackupFileName then leaves it out.
std::string NameOf(const std::vector<uint8_t> &dump) {
    TSysExMemory one(1);
    std::string name;
    if (one.FillSlot(0, dump))
        one.GetPatchName(0, name);
    return name;
}

std::string CannotKeep(int preset) {
    return "The backup of preset " + std::to_string(preset) + " cannot be kept: ";
}

struct Listed {
    BackupEntry entry;
    std::string stem; // the name without ".syx": "... name" comes before "... name (2)"
    fs::file_time_type written;
};

} // namespace

// "%02d" gives at least two digits, so preset 5 becomes "05" and BackupPreset, which reads exactly
// two, finds it again: a stamp of "2021-01-17 14-05-09", preset 5 and name "Pad" give "2021-01-17
// 14-05-09 preset 05 Pad.syx" when SanitizeFileName keeps "Pad".
std::string BackupFileName(const LocalDateTime &when, int preset, const std::string &name) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", preset);
    std::string file = DateTimeStampText(when) + kPresetWord + number;
    const std::string clean = SanitizeFileName(name);
    if (!clean.empty())
        file += " " + clean;
    return file + kExtension;
}

int BackupPreset(const std::string &fileName) {
    const std::string word = kPresetWord;
    const std::string extension = kExtension;
    const std::size_t numberAt = kStampLength + word.size();
    if (!IsStamp(fileName) || fileName.compare(kStampLength, word.size(), word) != 0 ||
        !Digits(fileName, numberAt, 2) || fileName.size() < numberAt + 2 + extension.size() ||
        fileName.compare(fileName.size() - extension.size(), extension.size(), extension) != 0)
        return -1;
    const std::size_t after = numberAt + 2;
    // After the two digits comes either ".syx" at once or a space before a name, so "preset
    // 123.syx" is refused rather than read as 12.
    if (after != fileName.size() - extension.size() && fileName[after] != ' ')
        return -1;
    const int preset = std::stoi(fileName.substr(numberAt, 2));
    return preset < kRamPatchCount ? preset : -1;
}

std::vector<BackupEntry> ListBackups(const fs::path &folder) {
    std::vector<Listed> found;
    std::error_code ec;
    // The first read error ends the loop, keeping what was found so far; a missing folder yields
    // nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = PathText(it->path().filename());
        const int preset = BackupPreset(name);
        std::error_code kind;
        if (preset < 0 || !it->is_regular_file(kind))
            continue;
        std::error_code time;
        found.push_back({{it->path(), preset},
                         name.substr(0, name.size() - std::string(kExtension).size()),
                         it->last_write_time(time)});
    }
    // The zero-padded stamps compare as text in time order; within one second the earlier written
    // file comes first, and last "... Pad" sorts before "... Pad (2)" since a prefix sorts first.
    std::sort(found.begin(), found.end(), [](const Listed &a, const Listed &b) {
        const int stamp = a.stem.compare(0, kStampLength, b.stem, 0, kStampLength);
        if (stamp != 0)
            return stamp < 0;
        if (a.written != b.written)
            return a.written < b.written;
        return a.stem < b.stem;
    });
    std::vector<BackupEntry> backups;
    backups.reserve(found.size());
    for (Listed &l : found)
        backups.push_back(std::move(l.entry));
    return backups;
}

std::optional<BackupEntry> NewestBackup(const fs::path &folder) {
    std::vector<BackupEntry> backups = ListBackups(folder);
    if (backups.empty())
        return std::nullopt;
    return std::move(backups.back());
}

BackupResult WriteBackup(const fs::path &folder, const LocalDateTime &when, int preset,
                         const std::vector<uint8_t> &dump) {
    BackupResult result;
    if (dump.size() != DumpSize) {
        result.message = CannotKeep(preset) + "the module's answer is not a patch dump";
        return result;
    }
    const WriteResult made = CreateFolder(folder);
    if (!made.ok) {
        result.message = CannotKeep(preset) + "the history folder \"" + PathText(folder) +
                         "\" cannot be made (" + made.error + ")";
        return result;
    }
    const std::string name = BackupFileName(when, preset, NameOf(dump));
    const std::string stem = name.substr(0, name.size() - std::string(kExtension).size());
    fs::path file = PathInFolder(folder, name);
    std::error_code ec;
    // symlink_status counts any entry of that name, a dangling link too, as taken; suffixes go 2,
    // 3, ... until a name is free.
    for (int copy = 2; fs::exists(fs::symlink_status(file, ec)); ++copy)
        file = PathInFolder(folder, stem + " (" + std::to_string(copy) + ")" + kExtension);
    const WriteResult written = ReplaceFileWithBytes(file, dump);
    if (!written.ok) {
        result.message = CannotKeep(preset) + "\"" + PathText(file) + "\" cannot be written (" +
                         written.error + ")";
        return result;
    }
    result.ok = true;
    result.file = file;
    // Listed anew so the new file takes part: with 202 backups, entries 0 and 1 are removed, but
    // never the new file, which sorts early when its stamp is older than others. Only removals
    // that succeed are reported.
    const std::vector<BackupEntry> backups = ListBackups(folder);
    for (std::size_t i = 0; i + kHistoryKept < backups.size(); ++i) {
        if (backups[i].file == file)
            continue;
        std::error_code removeError;
        if (fs::remove(backups[i].file, removeError))
            result.removed.push_back(backups[i].file);
    }
    return result;
}

RemoveBackupResult RemoveBackup(const BackupEntry &backup) {
    RemoveBackupResult result;
    std::error_code ec;
    // fs::remove reports no error for a file already gone, so such a backup counts as removed.
    fs::remove(backup.file, ec);
    if (ec) {
        result.message = "The backup \"" + PathText(backup.file) + "\" went back into preset " +
                         std::to_string(backup.preset) +
                         " but cannot be removed from the history (" + ec.message() + ")";
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tw
