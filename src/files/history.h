#pragma once
// The history of overwritten presets. Before a write overwrites RAM preset n of the module,
// the program fetches what preset n held and keeps it as a one-dump .syx file in a history
// folder, named "YYYY-MM-DD HH-MM-SS preset NN name.syx", so that a write made by mistake can
// be undone: the newest backup goes back into its preset and then leaves the history. The
// last kHistoryKept backups are kept; older ones are removed as new ones come.
//
// The order of the backups is the date and time in their names (the local clock at the
// fetch), and for two of the same second the order in which they were written. Files of the
// folder whose names are not backup names are none of the history's business.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/datetime.h"
#include "files/filewrite.h"

namespace tw {

inline constexpr std::size_t kHistoryKept = 200;

// "YYYY-MM-DD HH-MM-SS preset NN name.syx"; the name goes through SanitizeFileName, and
// " name" is left out for a patch without one.
std::string BackupFileName(const LocalDateTime &when, int preset, const std::string &name);

struct BackupEntry {
    std::filesystem::path file;
    int preset = -1; // the RAM preset the backup was fetched from, from its name
};

// The preset of a backup's file name; -1 when the name is not one.
int BackupPreset(const std::string &fileName);

// The backups in the folder, oldest first; none when the folder does not exist or cannot be
// read.
std::vector<BackupEntry> ListBackups(const std::filesystem::path &folder);
std::optional<BackupEntry> NewestBackup(const std::filesystem::path &folder);

struct [[nodiscard]] BackupResult {
    bool ok = false;
    std::filesystem::path file;                 // the backup written
    std::vector<std::filesystem::path> removed; // the oldest, beyond kHistoryKept
    std::string message; // why the backup could not be kept, for the window to show
};

// Keeps the dump fetched from `preset` in the folder (made when missing), written to a
// temporary name first; a backup of the same name (the same preset and name in the same
// second) is never replaced: the new one gets " (2)", " (3)" ... before ".syx". Then removes
// the oldest backups beyond kHistoryKept. Nothing but a whole dump is kept.
BackupResult WriteBackup(const std::filesystem::path &folder, const LocalDateTime &when, int preset,
                         const std::vector<uint8_t> &dump);

// Removes a backup once it has gone back into its preset. The message says why it could not
// be removed.
struct [[nodiscard]] RemoveBackupResult {
    bool ok = false;
    std::string message;
};
RemoveBackupResult RemoveBackup(const BackupEntry &backup);

} // namespace tw
