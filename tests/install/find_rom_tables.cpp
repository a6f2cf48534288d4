// tw_find_rom_tables BIN_FOLDER: where a program in BIN_FOLDER finds each ROM table, one line
// "<file> <records>" a table; exit status 1 when a table cannot be opened there.

#include <iostream>

#include "files/filewrite.h"
#include "files/romtable.h"

int main(int argc, char **argv) {
    if (argc != 2) {
        std::cerr << "usage: tw_find_rom_tables BIN_FOLDER\n";
        return 2;
    }
    int status = 0;
    for (int device : {0, 1}) {
        const std::filesystem::path file =
            tw::FindRomTable(tw::PathFromText(argv[1]), tw::RomTableFileName(device));
        tw::TRomTable table;
        const tw::RomTableResult result = table.Open(file);
        if (result.code != 0) {
            std::cerr << result.message << "\n";
            status = 1;
            continue;
        }
        std::cout << tw::PathText(file) << " " << table.RecordCount() << "\n";
    }
    return status;
}
