#pragma once
// Writing files so that a failed write never leaves a half-written file: the bytes go to a
// temporary name in the target folder and are renamed into place once they are all on disk.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tw {

struct [[nodiscard]] WriteResult {
    bool ok = false;
    std::string error; // the system's reason when !ok, e.g. "No space left on device"
};

// Writes the bytes to exactly this path (no temporary name), checking every step up to the
// close. Used on the temporary file; also the one place that meets a full device.
WriteResult WriteBytesToFile(const std::filesystem::path &file, const std::vector<uint8_t> &bytes);

// Creates the file with the bytes, never opening one that is already there ("File exists").
WriteResult WriteBytesToNewFile(const std::filesystem::path &file,
                                const std::vector<uint8_t> &bytes);

// Replaces (or creates) the file with the bytes through a temporary file in the same folder.
// On failure the old file, if any, is untouched and no temporary file is left behind.
// A target that exists but is not a regular file (a folder, a device) is refused.
WriteResult ReplaceFileWithBytes(const std::filesystem::path &file,
                                 const std::vector<uint8_t> &bytes);

// Creates the folder and any missing parents; an existing folder is fine.
WriteResult CreateFolder(const std::filesystem::path &folder);

// The path of a file name inside a folder. The name must be one plain name, not a path:
// separators are replaced by '_' and "." or ".." becomes "_", so the result never leaves
// the folder.
std::filesystem::path PathInFolder(const std::filesystem::path &folder, const std::string &name);

#if defined(_WIN32)
// The path in the form that Windows' calls take past 260 characters: absolute, with '\\'
// and the prefix "\\?\" ("\\?\UNC\" for a network path).
std::wstring LongPathForm(const std::filesystem::path &path);
#endif

// A path as UTF-8 text with '/' as the separator, for messages and names; paths are built
// from UTF-8 the same way.
std::string PathText(const std::filesystem::path &path);
std::filesystem::path PathFromText(const std::string &utf8);

// The most the program reads of one file: far more than any bank of patches or ROM table,
// and little enough that a device or a huge file named by mistake cannot fill the memory.
constexpr std::uintmax_t MaxReadFileSize = 64u * 1024u * 1024u;

// Why the file cannot be read, or "" when it is a regular file of at most MaxReadFileSize
// bytes that opens for reading. A folder gives "Is a directory", a device, FIFO or socket
// "not a regular file", a bigger file "larger than 64 MiB"; else the system's reason. Never
// waits: a FIFO is opened without blocking.
std::string FileReadProblem(const std::filesystem::path &file);

// Reads a whole file that FileReadProblem accepts; otherwise !ok with its reason.
struct [[nodiscard]] ReadResult {
    bool ok = false;
    std::vector<uint8_t> bytes;
    std::string error;
};
ReadResult ReadWholeFile(const std::filesystem::path &file);

} // namespace tw
