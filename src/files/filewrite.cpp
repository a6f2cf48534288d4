#include "files/filewrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace tw {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int code) {
    return std::generic_category().message(code);
}

FILE *OpenFile(const fs::path &file, const char *mode) {
#if defined(_WIN32)
    std::wstring wmode(mode, mode + std::strlen(mode));
    return _wfopen(file.c_str(), wmode.c_str());
#else
    return std::fopen(file.c_str(), mode);
#endif
}

} // namespace

namespace {

// `opened` tells the caller whether a file was created that it must now clean up.
WriteResult WriteBytes(const fs::path &file, const std::vector<uint8_t> &bytes, bool &opened) {
    WriteResult result;
    errno = 0;
    FILE *f = OpenFile(file, "wb");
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

} // namespace

WriteResult WriteBytesToFile(const fs::path &file, const std::vector<uint8_t> &bytes) {
    bool opened = false;
    return WriteBytes(file, bytes, opened);
}

WriteResult ReplaceFileWithBytes(const fs::path &file, const std::vector<uint8_t> &bytes) {
    WriteResult result;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        result.error = "not a regular file";
        return result;
    }
    const fs::path folder = file.parent_path();
    const fs::path temporary =
        (folder.empty() ? fs::path(".") : folder) / ("." + file.filename().string() + ".tmp");
    bool opened = false;
    result = WriteBytes(temporary, bytes, opened);
    if (!result.ok) {
        if (opened)
            fs::remove(temporary, ec);
        return result;
    }
    fs::rename(temporary, file, ec);
    if (ec) {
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

std::string PathText(const fs::path &path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path PathFromText(const std::string &utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

ReadResult ReadWholeFile(const fs::path &file) {
    ReadResult result;
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        result.error = ErrnoText(EISDIR);
        return result;
    }
    errno = 0;
    FILE *f = OpenFile(file, "rb");
    if (!f) {
        result.error = ErrnoText(errno ? errno : EIO);
        return result;
    }
    uint8_t buffer[65536];
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, f);
        result.bytes.insert(result.bytes.end(), buffer, buffer + got);
        if (got < sizeof buffer)
            break;
    }
    const bool failed = std::ferror(f) != 0;
    const int code = errno;
    std::fclose(f);
    if (failed) {
        result.bytes.clear();
        result.error = ErrnoText(code ? code : EIO);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace tw
