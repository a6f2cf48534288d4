#include "files/filewrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tw {
namespace fs = std::filesystem;

namespace {

const char *const kNotRegularFile = "not a regular file";
const char *const kLargerThanLimit = "larger than 64 MiB";

std::string ErrnoText(int code) {
    return std::generic_category().message(code);
}

#if defined(_WIN32)
// Windows refuses a name longer than 255 characters with a reason of its own ("No such file or
// directory"); the program names it as every other system does.
int FailureOfName(const fs::path &file, int failure) {
    for (const fs::path &part : file)
        if (part.native().size() > 255)
            return ENAMETOOLONG;
    return failure;
}
#endif

FILE *OpenFile(const fs::path &file, const char *mode) {
#if defined(_WIN32)
    const std::wstring name = LongPathForm(file);
    FILE *f = nullptr;
    if (std::strchr(mode, 'x')) {
        // The C library here takes no "x": an exclusive create through the handle layer.
        const int fd =
            _wopen(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
        f = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
        if (fd >= 0 && !f)
            _close(fd);
    } else {
        std::wstring wmode(mode, mode + std::strlen(mode));
        f = _wfopen(name.c_str(), wmode.c_str());
    }
    if (!f)
        errno = FailureOfName(file, errno);
    return f;
#else
    return std::fopen(file.c_str(), mode);
#endif
}

} // namespace

namespace {

// `opened` tells the caller whether a file was created that it must now clean up.
WriteResult WriteBytes(const fs::path &file, const std::vector<uint8_t> &bytes, bool &opened,
                       const char *mode = "wb") {
    WriteResult result;
    errno = 0;
    FILE *f = OpenFile(file, mode);
    opened = f != nullptr;
    if (!f) {
        result.error = ErrnoText(errno ? errno : EIO);
        return result;
    }
    int failure = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        failure = errno ? errno : EIO;
    if (!failure && std::fflush(f) != 0)
        failure = errno ? errno : EIO;
#if !defined(_WIN32)
    // The rename that follows must not publish a file whose bytes are still only in memory.
    if (!failure && ::fsync(fileno(f)) != 0 && errno != EINVAL && errno != EROFS)
        failure = errno;
#endif
    if (std::fclose(f) != 0 && !failure)
        failure = errno ? errno : EIO;
    if (failure) {
        result.error = ErrnoText(failure);
        return result;
    }
    result.ok = true;
    return result;
}

unsigned ProcessId() {
#if defined(_WIN32)
    return static_cast<unsigned>(_getpid());
#else
    return static_cast<unsigned>(::getpid());
#endif
}

// A temporary name in the target's folder: short and of bounded length (at most 24 bytes),
// so that it fits wherever the target's own name fits, a name of 255 bytes included. The
// process id and a counter keep two writers apart; the leading dot keeps it out of sight.
fs::path TemporaryPath(const fs::path &folder) {
    static std::atomic<unsigned> counter{0};
    char name[32];
    std::snprintf(name, sizeof name, ".tw%x-%x.tmp", ProcessId(), counter++);
    return (folder.empty() ? fs::path(".") : folder) / name;
}

} // namespace

WriteResult WriteBytesToFile(const fs::path &file, const std::vector<uint8_t> &bytes) {
    bool opened = false;
    return WriteBytes(file, bytes, opened);
}

WriteResult WriteBytesToNewFile(const fs::path &file, const std::vector<uint8_t> &bytes) {
    bool opened = false;
    WriteResult result = WriteBytes(file, bytes, opened, "wbx");
    if (!result.ok && opened) {
        std::error_code ec;
        fs::remove(file, ec);
    }
    return result;
}

WriteResult ReplaceFileWithBytes(const fs::path &file, const std::vector<uint8_t> &bytes) {
    WriteResult result;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        result.error = kNotRegularFile;
        return result;
    }
    // The temporary file is created afresh ("x": never a file that is already there, which
    // may be another writer's or someone's own file); a name that is taken is tried again.
    fs::path temporary;
    bool opened = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = TemporaryPath(file.parent_path());
        result = WriteBytes(temporary, bytes, opened, "wbx");
        if (opened || result.error != ErrnoText(EEXIST))
            break;
    }
    if (!result.ok) {
        if (opened)
            fs::remove(temporary, ec);
        return result;
    }
    fs::rename(temporary, file, ec);
    if (ec) {
#if defined(_WIN32)
        if (FailureOfName(file, 0) == ENAMETOOLONG)
            ec = std::make_error_code(std::errc::filename_too_long);
#endif
        result.ok = false;
        result.error = ec.message();
        std::error_code ignored;
        fs::remove(temporary, ignored);
    }
    return result;
}

WriteResult CreateFolder(const fs::path &folder) {
    WriteResult result;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
#if defined(_WIN32)
        if (FailureOfName(folder, 0) == ENAMETOOLONG)
            ec = std::make_error_code(std::errc::filename_too_long);
#endif
        result.error = ec.message();
        return result;
    }
    if (!fs::is_directory(folder, ec)) {
        result.error = ec ? ec.message() : "not a folder";
        return result;
    }
    result.ok = true;
    return result;
}

fs::path PathInFolder(const fs::path &folder, const std::string &name) {
    std::string plain = name;
    for (char &c : plain) {
        if (c == '/' || c == static_cast<char>(fs::path::preferred_separator) || c == '\0')
            c = '_';
    }
    if (plain.empty() || plain == "." || plain == "..")
        plain = "_";
    return folder / PathFromText(plain);
}

#if defined(_WIN32)
std::wstring LongPathForm(const fs::path &path) {
    std::error_code ec;
    // Windows takes "." and ".." after the prefix as names, so they are resolved first, as
    // Windows resolves them in any other path.
    std::wstring full = fs::absolute(path, ec).lexically_normal().make_preferred().native();
    if (ec || full.rfind(L"\\\\?\\", 0) == 0)
        return ec ? path.native() : full;
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
#endif

std::string PathText(const fs::path &path) {
    // With '/' between the names on every system, so that messages and listings read the
    // same everywhere; Windows takes '/' in a path as it takes '\'.
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathFromText(const std::string &utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

namespace {

// What is wrong with a file of this kind and size for reading, "" when nothing.
std::string KindProblem(bool isFolder, bool isRegular, std::uintmax_t size) {
    if (isFolder)
        return ErrnoText(EISDIR);
    if (!isRegular)
        return kNotRegularFile;
    if (size > MaxReadFileSize)
        return kLargerThanLimit;
    return {};
}

#if defined(_WIN32)
FILE *OpenToRead(const fs::path &file, std::string &problem) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec) {
        problem = ec.message();
        return nullptr;
    }
    const bool regular = fs::is_regular_file(status);
    problem = KindProblem(fs::is_directory(status), regular, regular ? fs::file_size(file, ec) : 0);
    if (!problem.empty())
        return nullptr;
    errno = 0;
    FILE *f = OpenFile(file, "rb");
    if (!f)
        problem = ErrnoText(errno ? errno : EIO);
    return f;
}

size_t ReadSome(FILE *f, uint8_t *buffer, size_t size, int &failure) {
    const size_t got = std::fread(buffer, 1, size, f);
    if (got == 0 && std::ferror(f))
        failure = errno ? errno : EIO;
    return got;
}

void CloseRead(FILE *f) {
    std::fclose(f);
}
using ReadHandle = FILE *;
constexpr ReadHandle kNoHandle = nullptr;
#else
std::string StatProblem(const struct stat &st) {
    return KindProblem(S_ISDIR(st.st_mode), S_ISREG(st.st_mode),
                       static_cast<std::uintmax_t>(st.st_size));
}

// Looks before it opens, so that a device is never opened (opening one may already act) and
// a FIFO never blocks; what was opened is checked again, as the name may have been changed
// in between.
int OpenToRead(const fs::path &file, std::string &problem) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        problem = ErrnoText(errno);
        return -1;
    }
    problem = StatProblem(st);
    if (!problem.empty())
        return -1;
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = ErrnoText(errno);
        return -1;
    }
    if (::fstat(fd, &st) != 0)
        problem = ErrnoText(errno);
    else
        problem = StatProblem(st);
    if (!problem.empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

size_t ReadSome(int fd, uint8_t *buffer, size_t size, int &failure) {
    for (;;) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<size_t>(got);
        if (errno != EINTR) {
            failure = errno;
            return 0;
        }
    }
}

void CloseRead(int fd) {
    ::close(fd);
}
using ReadHandle = int;
constexpr ReadHandle kNoHandle = -1;
#endif

} // namespace

std::string FileReadProblem(const fs::path &file) {
    std::string problem;
    const ReadHandle handle = OpenToRead(file, problem);
    if (handle != kNoHandle)
        CloseRead(handle);
    return problem;
}

ReadResult ReadWholeFile(const fs::path &file) {
    ReadResult result;
    const ReadHandle handle = OpenToRead(file, result.error);
    if (handle == kNoHandle)
        return result;
    // A file that grows while it is read is still held to the limit.
    uint8_t buffer[65536];
    int failure = 0;
    for (;;) {
        const size_t got = ReadSome(handle, buffer, sizeof buffer, failure);
        if (got == 0)
            break;
        if (result.bytes.size() + got > MaxReadFileSize) {
            result.error = kLargerThanLimit;
            break;
        }
        result.bytes.insert(result.bytes.end(), buffer, buffer + got);
    }
    CloseRead(handle);
    if (failure)
        result.error = ErrnoText(failure);
    if (!result.error.empty()) {
        result.bytes.clear();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tw
