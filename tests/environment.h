#pragma once
// Setting and removing environment variables in a test, on Unix and on Windows (where the
// program reads them in UTF-16, so that a value beyond ASCII is set that way too).

#include <cstdlib>
#include <optional>
#include <string>

#ifdef _WIN32
#include <filesystem>
#endif

namespace twtest {

inline std::optional<std::string> EnvironmentValue(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Sets the variable to the UTF-8 value; no value removes it.
inline void SetEnvironment(const char *name, const std::optional<std::string> &value) {
#ifdef _WIN32
    const auto wide = [](const std::string &text) {
        return std::filesystem::path(std::u8string(text.begin(), text.end())).wstring();
    };
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
#endif
}

} // namespace twtest
