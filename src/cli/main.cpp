// tonewright-cli: the librarian from the command line.

#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>
#else
#include <unistd.h>
#endif

#include "cli/cli.h"

namespace {

#ifdef _WIN32
// Windows hands main() its arguments in the system's code page, which may lack letters of a
// file's name; the UTF-16 command line has them all, and the program works in UTF-8.
std::vector<std::string> Arguments(int, char **) {
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) {
        const int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(size > 0 ? static_cast<size_t>(size) : 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, arg.data(), size, nullptr, nullptr);
        arg.resize(arg.size() - 1);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
}

// The same bytes as on every other system: UTF-8 text with '\n' line ends (the console is told
// it is UTF-8), not "\r\n" from the C library's text mode.
bool PrepareStreams() {
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return _isatty(_fileno(stderr)) != 0;
}
#else
std::vector<std::string> Arguments(int argc, char **argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

bool PrepareStreams() {
    return ::isatty(STDERR_FILENO) != 0;
}
#endif

} // namespace

int main(int argc, char **argv) {
    const std::vector<std::string> args = Arguments(argc, argv);
    tw::cli::CliContext context;
    context.showProgress = PrepareStreams();
    const int status = tw::cli::RunCli(args, std::cout, std::cerr, context);
    std::cout.flush();
    return status;
}
