// tonewright-cli: the librarian from the command line.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = tw::cli::RunCli(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
