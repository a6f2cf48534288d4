#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/codepage.h"
#include "files/romtable.h"
#include "params/valuenames.h"
#include "testfolder.h"

using namespace tw;
using testing::ElementsAre;
using twtest::TestFolder;
namespace fs = std::filesystem;

#ifdef TW_ROM_TABLE_DIR
// The tables the build wrote beside the executables: one record per ROM patch in order.
TEST(RomTableTest, GeneratedTablesHoldEveryRomPatchInOrder) {
    for (int device : {0, 1}) {
        SCOPED_TRACE(device);
        TRomTable table;
        const RomTableResult r = table.Open(fs::path(TW_ROM_TABLE_DIR) / RomTableFileName(device));
        ASSERT_EQ(r.code, 0) << r.message;
        EXPECT_EQ(table.RecordCount(), 192);
        EXPECT_THAT(table.FieldNames(), ElementsAre("ROM_PATCH", "NAME", "RESET_RAM"));
        for (int record = 1; record <= 192; ++record) {
            const int patch = record + 63;
            ASSERT_THAT(table.Record(record),
                        ElementsAre(std::to_string(patch), RomPatchName(device, patch), ""))
                << "record " << record;
        }
        EXPECT_TRUE(table.Record(0).empty());
        EXPECT_TRUE(table.Record(193).empty());
    }
}

TEST(RomTableTest, NamesOutsideAsciiReadBackAsUtf8) {
    TRomTable table;
    ASSERT_EQ(table.Open(fs::path(TW_ROM_TABLE_DIR) / kBass2RomTableFile).code, 0);
    // ROM patch 76 of the Bass II has a left single quotation mark.
    EXPECT_EQ(table.Record(76 - 63)[1], "Don\u2018t Frett");
}
#endif

TEST(RomTableTest, MissingOrUnreadableTables) {
    TestFolder dir;
    TRomTable table;
    RomTableResult r = table.Open(dir / "PeaveySpectrumSynthPatches.dbf");
    EXPECT_EQ(r.code, -1);
    EXPECT_EQ(r.message, "Exception:  Database \"PeaveySpectrumSynthPatches.dbf\" not found");
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(table.RecordCount(), 0);
    EXPECT_TRUE(table.FieldNames().empty());
    EXPECT_TRUE(table.Record(1).empty());

    twtest::WriteBytes(dir / "junk.dbf", {'n', 'o', 't'});
    r = table.Open(dir / "junk.dbf");
    EXPECT_EQ(r.code, -2);
    EXPECT_EQ(r.message, "Exception:  Database \"junk.dbf\" cannot be read: not a dBase table");
    EXPECT_FALSE(table.IsOpen());

    // Anything else in the table's place is named for what it is.
    fs::create_directories(dir / "folder.dbf");
    r = table.Open(dir / "folder.dbf");
    EXPECT_EQ(r.code, -2);
    EXPECT_EQ(r.message, "Exception:  Database \"folder.dbf\" cannot be read: Is a directory");
#ifndef _WIN32
    fs::create_symlink("/dev/zero", dir / "zero.dbf");
    r = table.Open(dir / "zero.dbf");
    EXPECT_EQ(r.code, -2);
    EXPECT_EQ(r.message, "Exception:  Database \"zero.dbf\" cannot be read: not a regular file");
#endif
}

#ifdef TW_ROM_TABLE_DIR
// A program folder whose name has letters beyond ASCII (and beyond the system's code page on
// Windows) still gives its tables.
TEST(RomTableTest, OpensInAFolderNamedBeyondAscii) {
    TestFolder dir;
    fs::create_directories(dir / "Tonewright Ωμέγα ß");
    fs::copy_file(fs::path(TW_ROM_TABLE_DIR) / kSynthRomTableFile,
                  dir / ("Tonewright Ωμέγα ß/" + std::string(kSynthRomTableFile)));
    TRomTable table;
    const RomTableResult r =
        table.Open(dir / ("Tonewright Ωμέγα ß/" + std::string(kSynthRomTableFile)));
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(table.RecordCount(), 192);
}

TEST(RomTableTest, AFailedOpenClosesThePreviousTable) {
    TestFolder dir;
    TRomTable table;
    ASSERT_EQ(table.Open(fs::path(TW_ROM_TABLE_DIR) / kSynthRomTableFile).code, 0);
    // A table under another extension is not opened (the library would look for a .dbf).
    fs::copy_file(fs::path(TW_ROM_TABLE_DIR) / kSynthRomTableFile, dir / "copy.txt");
    EXPECT_EQ(table.Open(dir / "copy.txt").code, -2);
    EXPECT_FALSE(table.IsOpen());
    EXPECT_EQ(table.RecordCount(), 0);
}
#endif

// A program folder laid out as installed: <root>/bin beside <root>/share/tonewright.
TEST(RomTableTest, FoundBesideTheProgramFirstThenWhereItIsInstalled) {
    enum Where { Nowhere, Beside, Installed, Both, BesideAsFolder, BesideAsDanglingLink };
    const struct {
        Where synthTable;
        Where found;
    } cases[] = {
        {Beside, Beside},
        {Installed, Installed},
        {Both, Beside},
        {Nowhere, Beside}, // opening it reports it missing
        // Something else under the name beside the program is still what is opened.
        {BesideAsFolder, Beside},
        {BesideAsDanglingLink, Beside},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.synthTable);
        TestFolder root;
        const fs::path bin = root / "bin";
        const fs::path share = root / "share" / "tonewright";
        fs::create_directories(bin);
        fs::create_directories(share);
        if (c.synthTable == Beside || c.synthTable == Both)
            twtest::WriteBytes(bin / kSynthRomTableFile, {'b'});
        if (c.synthTable == Installed || c.synthTable == Both)
            twtest::WriteBytes(share / kSynthRomTableFile, {'i'});
        if (c.synthTable == BesideAsFolder)
            fs::create_directories(bin / kSynthRomTableFile);
        if (c.synthTable == BesideAsDanglingLink) {
#ifdef _WIN32
            continue; // symbolic links need rights on Windows that a user seldom has
#endif
            fs::create_symlink(root / "gone.dbf", bin / kSynthRomTableFile);
        }
        if (c.synthTable == BesideAsFolder || c.synthTable == BesideAsDanglingLink)
            twtest::WriteBytes(share / kSynthRomTableFile, {'i'});
        // The other device's table decides nothing for this one.
        twtest::WriteBytes((c.synthTable == Installed ? bin : share) / kBass2RomTableFile, {'o'});

        const fs::path found = FindRomTable(bin, kSynthRomTableFile);
        EXPECT_EQ(found, (c.found == Beside ? bin : share) / kSynthRomTableFile);
    }
}

TEST(CodePageTest, AnsiAndUtf8) {
    std::string out;
    ASSERT_TRUE(Utf8ToCp1252("Don\u2018t \u20AC \u00E4", out));
    EXPECT_EQ(out, "Don\x91t \x80 \xE4");
    EXPECT_EQ(Cp1252ToUtf8(out), "Don\u2018t \u20AC \u00E4");

    // Every assigned byte survives the round trip; the unassigned ones read as U+FFFD.
    for (int b = 0x20; b < 0x100; ++b) {
        const std::string one(1, static_cast<char>(b));
        const std::string text = Cp1252ToUtf8(one);
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            EXPECT_EQ(text, "\uFFFD");
            continue;
        }
        ASSERT_TRUE(Utf8ToCp1252(text, out)) << b;
        EXPECT_EQ(out, one) << b;
    }

    out = "unchanged";
    for (const char *bad : {"\u4E2D", "\xF0\x9D\x84\x9E", "\xC3", "\xC0\x80", "\x80"})
        EXPECT_FALSE(Utf8ToCp1252(bad, out)) << bad;
    EXPECT_EQ(out, "unchanged");
}
