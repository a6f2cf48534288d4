/*
 * Tests the backup history: BackupFileName builds a name from a local date-time, a preset number
 * and a patch name, and BackupPreset reads the preset back only from a name of exactly that form.
 * WriteBackup makes the folder on demand, never replaces an existing file (a clash gets " (2)"),
 * and prunes the history to its newest 200 backups. NewestBackup and RemoveBackup are used
 * together as an undo stack, newest first. Each test works in its own TestFolder, so no test sees
 * another's files.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "files/history.h"
#include "synth/patchname.h"
#include "testfolder.h"

using namespace tw;
using testing::HasSubstr;
using twtest::FileNames;
using twtest::MakeDump;
using twtest::ReadBytes;
using twtest::TestFolder;
using twtest::WriteBytes;
namespace fs = std::filesystem;

namespace {

// The fill byte lets two backups of one preset and name differ in content, so a test can tell
// which file holds which write.
std::vector<uint8_t> NamedDump(uint8_t preset, const std::string &name, uint8_t fill = 0x05) {
    std::vector<uint8_t> d = MakeDump(0x09, 0, preset, fill);
    EncodePatchName(d, name);
    return d;
}

// Only minute and second vary, so the names these times produce differ only there and sort in time
// order.
LocalDateTime At(int minute, int second) {
    return LocalDateTime{2024, 3, 9, 21, minute, second};
}

} // namespace

// The preset is written in two digits and characters unsafe in a file name are dropped, e.g.
// "../Pad: 1/2?" loses both '/', the ':' and the '?' and becomes "..Pad 12"; a name that ends up
// empty leaves no trailing space.
TEST(BackupNameTest, DateTimePresetAndTheNameMadeSafe) {
    EXPECT_EQ(BackupFileName(At(4, 7), 7, "Fat Lead"),
              "2024-03-09 21-04-07 preset 07 Fat Lead.syx");
    EXPECT_EQ(BackupFileName(At(4, 7), 63, ""), "2024-03-09 21-04-07 preset 63.syx");
    EXPECT_EQ(BackupFileName(At(4, 7), 3, "../Pad: 1/2?"),
              "2024-03-09 21-04-07 preset 03 ..Pad 12.syx");
    EXPECT_EQ(BackupFileName(At(4, 7), 3, "?*"), "2024-03-09 21-04-07 preset 03.syx");

    // BackupPreset accepts only the exact form: a two-digit preset below 64, dashes in the time, a
    // lower-case ".syx", optionally a name or a " (n)" suffix; anything else gives -1.
    const struct {
        const char *name;
        int preset;
    } cases[] = {
        {"2024-03-09 21-04-07 preset 07 Fat Lead.syx", 7},
        {"2024-03-09 21-04-07 preset 63.syx", 63},
        {"2024-03-09 21-04-07 preset 00 x (2).syx", 0},
        {"2024-03-09 21-04-07 preset 64.syx", -1}, // no RAM preset
        {"2024-03-09 21-04-07 preset 7.syx", -1},
        {"2024-03-09 21-04-07 preset 071.syx", -1},
        {"2024-03-09 21-04-07 preset 07 Lead.SYX", -1},
        {"2024-03-09 21-04-07 preset 07", -1},
        {"2024-03-09 21:04:07 preset 07.syx", -1},
        {"Peavey Spectrum Synth Sound 007.syx", -1},
        {".tw1a2b-0.tmp", -1},
        {"", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BackupPreset(c.name), c.preset) << c.name;
}

// The history folder does not exist yet, and NewestBackup on a missing folder gives no entry
// rather than failing.
TEST(HistoryTest, KeepsEachBackupAndFindsTheNewest) {
    TestFolder folder;
    const fs::path history = folder / "data/history"; // made by the first backup
    EXPECT_FALSE(NewestBackup(history));

    const BackupResult first = WriteBackup(history, At(0, 59), 12, NamedDump(12, "Strings", 1));
    ASSERT_TRUE(first.ok) << first.message;
    EXPECT_EQ(first.file, history / "2024-03-09 21-00-59 preset 12 Strings.syx");
    EXPECT_EQ(ReadBytes(first.file), NamedDump(12, "Strings", 1));
    ASSERT_TRUE(WriteBackup(history, At(1, 0), 40, NamedDump(40, "", 2)).ok);
    // The same preset and name in the same second: a second file, never the first replaced.
    const BackupResult again = WriteBackup(history, At(1, 0), 40, NamedDump(40, "", 3));
    ASSERT_TRUE(again.ok) << again.message;
    // The clash suffix goes before the extension and after the name part, which is empty here.
    EXPECT_EQ(again.file, history / "2024-03-09 21-01-00 preset 40 (2).syx");
    WriteBytes(history / "notes.txt", {1, 2, 3});

    // In byte order " (2)" sorts before ".syx" because a space is below a dot; notes.txt lies in
    // the history but is no backup.
    EXPECT_EQ(FileNames(history), (std::vector<std::string>{
                                      "2024-03-09 21-00-59 preset 12 Strings.syx",
                                      "2024-03-09 21-01-00 preset 40 (2).syx",
                                      "2024-03-09 21-01-00 preset 40.syx",
                                      "notes.txt",
                                  }));
    // The listing skips notes.txt and, unlike the byte order above, puts the " (2)" copy after its
    // original, so the later write counts as the newer one.
    std::vector<BackupEntry> listed = ListBackups(history);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[0].preset, 12);
    EXPECT_EQ(listed[1].file.filename(), "2024-03-09 21-01-00 preset 40.syx");

    // Undo: the newest goes back and leaves the history; the one before it is next.
    std::optional<BackupEntry> newest = NewestBackup(history);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->file, again.file);
    EXPECT_EQ(newest->preset, 40);
    EXPECT_EQ(ReadBytes(newest->file), NamedDump(40, "", 3));
    ASSERT_TRUE(RemoveBackup(*newest).ok);
    newest = NewestBackup(history);
    ASSERT_TRUE(newest);
    EXPECT_EQ(newest->file.filename(), "2024-03-09 21-01-00 preset 40.syx");
    ASSERT_TRUE(RemoveBackup(*newest).ok);
    // The third removal takes the preset 12 backup, the oldest.
    ASSERT_TRUE(RemoveBackup(*NewestBackup(history)).ok);
    EXPECT_FALSE(NewestBackup(history));
    // Undo removes only backup files; the folder and the foreign file stay.
    EXPECT_EQ(FileNames(history), std::vector<std::string>{"notes.txt"});
}

TEST(HistoryTest, KeepsTheLastTwoHundred) {
    TestFolder folder;
    // 200 backups already, one a minute, and a file that is none.
    for (int i = 0; i < 200; ++i) {
        // One backup a minute from 10:00, e.g. i = 61 gives 11:01 and preset 61; i = 0 gives the
        // oldest, "10-00-00 preset 00".
        const LocalDateTime t{2024, 3, 9, 10 + i / 60, i % 60, 0};
        WriteBytes(folder / BackupFileName(t, i % 64, ""),
                   NamedDump(static_cast<uint8_t>(i % 64), ""));
    }
    // This name does not parse as a backup, so it is neither counted towards the 200 nor pruned.
    WriteBytes(folder / "0000-00-00 other.syx", {1});
    // The 201st backup pushes the count over the limit, so exactly the oldest one is removed and
    // reported in removed.
    const BackupResult r =
        WriteBackup(folder.path(), LocalDateTime{2024, 3, 10, 8, 0, 0}, 5, NamedDump(5, "Bell"));
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.removed.size(), 1u);
    EXPECT_EQ(r.removed[0].filename(), "2024-03-09 10-00-00 preset 00.syx");
    EXPECT_FALSE(fs::exists(r.removed[0]));
    const std::vector<BackupEntry> left = ListBackups(folder.path());
    ASSERT_EQ(left.size(), 200u);
    EXPECT_EQ(left.front().file.filename(), "2024-03-09 10-01-00 preset 01.syx");
    EXPECT_EQ(left.back().file, r.file);
    EXPECT_TRUE(fs::exists(folder / "0000-00-00 other.syx"));
}

// Before each failure, the test checks that the message names the preset and the cause, and that
// no partial file or folder is left.
TEST(HistoryTest, AFolderThatCannotBeWrittenOrNoDumpIsAMessageAndNothingIsWritten) {
    TestFolder folder;
    WriteBytes(folder / "history", {1}); // a file where the folder should be
    BackupResult r = WriteBackup(folder / "history", At(2, 3), 9, NamedDump(9, "Pad"));
    EXPECT_FALSE(r.ok);
    EXPECT_THAT(r.message,
                HasSubstr("The backup of preset 9 cannot be kept: the history folder \""));
    EXPECT_THAT(r.message, HasSubstr("\" cannot be made ("));

    // A directory takes the exact name the backup would get.
    fs::create_directories(folder / "h" / "2024-03-09 21-02-03 preset 09 Pad.syx");
    r = WriteBackup(folder / "h", At(2, 3), 9, NamedDump(9, "Pad"));
    ASSERT_TRUE(r.ok) << r.message; // a folder of that name is stepped round, not replaced
    EXPECT_EQ(r.file.filename(), "2024-03-09 21-02-03 preset 09 Pad (2).syx");

    // Two bytes are no patch dump; the dump is checked before the folder is made, so "g" is never
    // created.
    r = WriteBackup(folder / "g", At(2, 3), 9, {0xF0, 0xF7});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              "The backup of preset 9 cannot be kept: the module's answer is not a patch dump");
    EXPECT_FALSE(fs::exists(folder / "g"));
    EXPECT_EQ(FileNames(folder.path()), (std::vector<std::string>{"h", "history"}));
}
