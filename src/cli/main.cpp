// tonewright-cli: the librarian from the command line.

#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "cli/cli.h"

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    tw::cli::CliContext context;
    context.showProgress = ::isatty(STDERR_FILENO) != 0;
    const int status = tw::cli::RunCli(args, std::cout, std::cerr, context);
    std::cout.flush();
    return status;
}
