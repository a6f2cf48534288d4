// Writes the two ROM patch tables from the program's ROM name tables:
//   tw_make_rom_tables <output folder>
// One record per ROM patch 64-255 in program order (record r is ROM patch r + 63), fields
// ROM_PATCH (the ROM patch number), NAME, and RESET_RAM: the RAM preset a factory reset
// copies the patch into, left empty because it is not known for these tables.
// Texts are stored in code page 1252, the encoding the tables' header declares.

#include <shapefil.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "files/codepage.h"
#include "params/valuenames.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFirstRomPatch = 64;
constexpr int kRomPatchCount = 192;

struct Table {
    int deviceIndex;
    const char *fileName;
};

bool Fail(const std::string &what) {
    std::fprintf(stderr, "tw_make_rom_tables: %s\n", what.c_str());
    return false;
}

bool WriteTable(const fs::path &folder, const Table &table) {
    const fs::path target = folder / table.fileName;
    // Written under a temporary name and renamed, so an interrupted build leaves no table
    // that looks complete. The library appends ".dbf" itself.
    const fs::path temporary = folder / (fs::path(table.fileName).stem().string() + ".tmp.dbf");

    std::vector<std::string> names;
    int nameWidth = 16;
    for (int p = kFirstRomPatch; p < kFirstRomPatch + kRomPatchCount; ++p) {
        const std::string &name = tw::RomPatchName(table.deviceIndex, p);
        if (name.empty())
            return Fail("ROM patch " + std::to_string(p) + " has no name");
        std::string stored;
        if (!tw::Utf8ToCp1252(name, stored))
            return Fail("the name of ROM patch " + std::to_string(p) + " (" + name +
                        ") has a character the table's code page lacks");
        nameWidth = std::max<int>(nameWidth, static_cast<int>(stored.size()));
        names.push_back(std::move(stored));
    }
    if (nameWidth > 254)
        return Fail("a ROM patch name is too long for a table field");

    DBFHandle dbf = DBFCreate(temporary.string().c_str());
    if (!dbf)
        return Fail("cannot create " + temporary.string());
    bool ok = DBFAddField(dbf, "ROM_PATCH", FTInteger, 3, 0) == 0 &&
              DBFAddField(dbf, "NAME", FTString, nameWidth, 0) == 1 &&
              DBFAddField(dbf, "RESET_RAM", FTInteger, 2, 0) == 2;
    // A fixed date keeps the generated files identical from build to build.
    DBFSetLastModifiedDate(dbf, 121, 1, 17);
    for (int r = 0; ok && r < kRomPatchCount; ++r) {
        const int patch = r + kFirstRomPatch;
        char empty[] = "";
        ok = DBFWriteIntegerAttribute(dbf, r, 0, patch) &&
             DBFWriteStringAttribute(dbf, r, 1, names[r].c_str()) &&
             DBFWriteAttributeDirectly(dbf, r, 2, empty); // blanks: an empty number
    }
    DBFClose(dbf);
    std::error_code ec;
    if (!ok) {
        fs::remove(temporary, ec);
        return Fail("cannot write the records of " + target.string());
    }

    // Read it back before it takes the real name.
    DBFHandle check = DBFOpen(temporary.string().c_str(), "rb");
    const bool complete = check && DBFGetRecordCount(check) == kRomPatchCount &&
                          DBFGetFieldCount(check) == 3 &&
                          DBFReadIntegerAttribute(check, kRomPatchCount - 1, 0) ==
                              kFirstRomPatch + kRomPatchCount - 1;
    if (check)
        DBFClose(check);
    if (!complete) {
        fs::remove(temporary, ec);
        return Fail("the written table " + temporary.string() + " does not read back");
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return Fail("cannot rename to " + target.string() + ": " + ec.message());
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tw_make_rom_tables <output folder>\n");
        return 2;
    }
    const fs::path folder = argv[1];
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Fail("cannot create " + folder.string() + ": " + ec.message());
        return 1;
    }
    const Table tables[] = {{0, "PeaveySpectrumSynthPatches.dbf"},
                            {1, "PeaveySpectrumBass2Patches.dbf"}};
    for (const Table &t : tables) {
        if (!WriteTable(folder, t))
            return 1;
    }
    return 0;
}
