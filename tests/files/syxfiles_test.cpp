/*
 * Tests the SYX file helpers: cleaning and building file names, examining a file before it is
 * loaded into one preset, splitting a multi-patch file into a dated subfolder, and saving every
 * RAM patch of a store. Dumps come from MakeDump, so each is 670 bytes with the family at byte 5,
 * the channel at byte 6 and the patch number at byte 8. The disk tests write into a fresh
 * TestFolder each. All dated names come from the fixed kClock passed in, which keeps folder and
 * file names exact.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "files/filewrite.h"
#include "files/syxfiles.h"
#include "synth/sysexmemory.h"
#include "testfolder.h"

using namespace tw;
using testing::ElementsAre;
using testing::HasSubstr;
using twtest::FileNames;
using twtest::MakeDump;
using twtest::ReadBytes;
using twtest::TestFolder;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {
// Gives the subfolder prefix "2021-01-17" when splitting and the stamp "2021-01-17 14-05-09" when
// saving all.
const LocalDateTime kClock{2021, 1, 17, 14, 5, 9};
// The base that DeviceBaseName gives for "0209", written out so the patch names are checked
// against fixed text.
const std::string kSynthBase = "Peavey Spectrum Synth Sound";

// Joins the parts in the given order, to build files that hold several dumps.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
} // namespace

// Slashes, '?', '!', '&', quotes, brackets and similar characters go; letters, digits, spaces,
// dots, '-', non-ASCII letters and "#~%^+=," stay. So "../../etc/passwd" loses only its slashes.
TEST(SanitizeFileNameTest, RemovesExactlyTheForbiddenCharacters) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Pad / Lead?", "Pad  Lead"},
        {"/!?&*@$|:;{}<>()[]`'\"\\", ""},
        {"Brass 2.1 - warm", "Brass 2.1 - warm"},
        {"Bäss #1 ~%^+=,", "Bäss #1 ~%^+=,"},
        {"../../etc/passwd", "....etcpasswd"},
    };
    // The streamed input names the failing case in the report.
    for (const auto &c : cases)
        EXPECT_EQ(SanitizeFileName(c.in), c.out) << c.in;
}

TEST(SavedNames, DeviceBaseAndPatchFileNames) {
    EXPECT_EQ(DeviceBaseName("0209"), "Peavey Spectrum Synth Sound");
    EXPECT_EQ(DeviceBaseName("020E"), "Peavey Spectrum Bass II Sound");
    EXPECT_EQ(DeviceBaseName("020D"), "Peavey Spectrum Organ Sound");
    // An unknown family gives an empty base.
    EXPECT_EQ(DeviceBaseName("0208"), "");
    // The number is padded to three digits and the name is cleaned; "Pad / Lead?" loses '/' and
    // '?', which leaves two spaces.
    EXPECT_EQ(SavedPatchFileName(kSynthBase, 3, "Pad / Lead?"),
              "Peavey Spectrum Synth Sound 003 Pad  Lead.syx");
    // A name that cleans down to nothing still leaves the separating space; only an empty name
    // drops it, as the next case shows.
    EXPECT_EQ(SavedPatchFileName(kSynthBase, 7, "?!*"), "Peavey Spectrum Synth Sound 007 .syx");
    EXPECT_EQ(SavedPatchFileName(kSynthBase, 63, ""), "Peavey Spectrum Synth Sound 063.syx");
    // Every field is zero-padded, and the time uses '-' instead of ':'.
    EXPECT_EQ(DateTimeStampText(kClock), "2021-01-17 14-05-09");
    EXPECT_EQ(DateTimeStampText({1999, 12, 31, 23, 59, 0}), "1999-12-31 23-59-00");
}

// ---- Loading -------------------------------------------------------------------------------

TEST(SyxLoadTest, SizeRules) {
    // At 669 bytes the file is one byte short of a dump. The message names the device from the
    // family "0209".
    SyxLoad l = ExamineSyxBytes(Bytes(669, 0), "/x/short.syx", "0209", 5, 0);
    EXPECT_EQ(l.kind, SyxLoadKind::TooShort);
    EXPECT_EQ(l.message,
              "Error:\r\r\"/x/short.syx\" is too short for a Peavey Spectrum Synth SYX file !");

    // 671 bytes is more than one dump, so the file counts as multi-patch. The count is the size
    // divided by 670, rounded down: 1. The bytes are kept unchanged for the split.
    Bytes oneAndABit = MakeDump(0x09, 0, 1);
    oneAndABit.push_back(0xF0);
    l = ExamineSyxBytes(oneAndABit, "one.syx", "0209", 5, 0);
    EXPECT_EQ(l.kind, SyxLoadKind::MultiPatch);
    EXPECT_EQ(l.patchCount, 1u);
    EXPECT_EQ(l.bytes, oneAndABit);
    EXPECT_EQ(l.message, "This File probably contains 1 Patches\r\rYou cannot load these Patches "
                         "directly.\rInstead, a subfolder is created \rand all Patches are saved "
                         "as separate SYX files !");

    // (3 × 670 + 100) / 670 gives 3. The size alone decides this: an all-zero file of another
    // family still counts as three patches.
    l = ExamineSyxBytes(Bytes(3 * 670 + 100, 0), "three.syx", "020E", 0, 0);
    EXPECT_EQ(l.kind, SyxLoadKind::MultiPatch);
    EXPECT_EQ(l.patchCount, 3u);
}

TEST(SyxLoadTest, OneDumpIsAssignedToTheTargetPresetAndChannel) {
    // A Synth dump on channel 2 for patch 12, with parameter bytes of 7.
    const Bytes file = MakeDump(0x09, 0x02, 12, 0x07);
    const SyxLoad l = ExamineSyxBytes(file, "p.syx", "0209", 5, 15);
    ASSERT_EQ(l.kind, SyxLoadKind::Patch);
    EXPECT_EQ(l.code, 0);
    EXPECT_EQ(l.message, "");
    ASSERT_EQ(l.bytes.size(), 670u);
    // The patch number at byte 8 becomes the target preset, and the channel at byte 6 becomes the
    // target channel.
    EXPECT_EQ(l.bytes[8], 5);
    EXPECT_EQ(l.bytes[6], 15);
    Bytes expected = file;
    expected[8] = 5;
    expected[6] = 15;
    EXPECT_EQ(l.bytes, expected); // nothing else changes, the name area included
    // An empty name falls back to "Patch" and the preset number.
    EXPECT_EQ(LoadedNodeText("", 5), "Patch 5 loaded");
    EXPECT_EQ(LoadedNodeText("Fat Pad", 5), "Fat Pad loaded");
}

TEST(SyxLoadTest, AFileForTheOtherDeviceIsRefusedWithTheCheckMessage) {
    // A Bass II dump checked against the Synth family. It gives code -103 and a message naming the
    // file's device, and no bytes are kept.
    const SyxLoad l = ExamineSyxBytes(MakeDump(0x0E, 0, 3), "bass.syx", "0209", 5, 0);
    EXPECT_EQ(l.kind, SyxLoadKind::NotForDevice);
    EXPECT_EQ(l.code, -103);
    EXPECT_THAT(l.message, HasSubstr("Bass II"));
    EXPECT_TRUE(l.bytes.empty());
}

TEST(SyxLoadTest, FilesOnDisk) {
    TestFolder dir;
    // Written through the folder's '/', so the name goes in as UTF-8.
    twtest::WriteBytes(dir / "p.syx", MakeDump(0x0E, 0, 40));
    SyxLoad l = ReadSyxFile(dir / "p.syx", "020E", 2, 3);
    ASSERT_EQ(l.kind, SyxLoadKind::Patch);
    EXPECT_EQ(l.bytes[8], 2);

    // A missing file is not an error code but the Unreadable kind, with the path in the message.
    l = ReadSyxFile(dir / "missing.syx", "020E", 2, 3);
    EXPECT_EQ(l.kind, SyxLoadKind::Unreadable);
    EXPECT_THAT(l.message, HasSubstr("missing.syx"));
    EXPECT_THAT(l.message, HasSubstr("cannot be read"));

    // A directory with a .syx name is refused in the same way.
    fs::create_directories(dir / "folder.syx");
    l = ReadSyxFile(dir / "folder.syx", "020E", 2, 3);
    EXPECT_EQ(l.kind, SyxLoadKind::Unreadable);

#ifndef _WIN32
    // A FIFO of a .syx name is refused at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo((dir / "x.syx").c_str(), 0600), 0);
    l = ReadSyxFile(dir / "x.syx", "020E", 2, 3);
    EXPECT_EQ(l.kind, SyxLoadKind::Unreadable);
    EXPECT_EQ(l.message,
              "Error:\r\r\"" + (dir / "x.syx").string() + "\"\rcannot be read: not a regular file");
#endif
}

// ---- Splitting -----------------------------------------------------------------------------

TEST(SplitTest, OneFilePerWholeDumpUnchanged) {
    TestFolder dir;
    // The third dump is of the Bass II, so the split does not check each dump's family.
    const Bytes a = MakeDump(0x09, 1, 10, 0x01), b = MakeDump(0x09, 2, 20, 0x02),
                c = MakeDump(0x0E, 3, 30, 0x03);
    // The 100 trailing bytes are less than a dump, so they yield no file.
    const Bytes file = Concat({a, b, c, Bytes(100, 0x7E)});

    // Only the stem of the source path is used: the subfolder goes under the given folder, not
    // next to the source.
    const SplitResult r =
        SplitMultiPatchSyxFile(dir.path(), "/elsewhere/My Bank.syx", file, kClock);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.subfolderName, "2021-01-17 My Bank");
    EXPECT_EQ(r.folder, dir.path() / "2021-01-17 My Bank");
    EXPECT_THAT(FileNames(r.folder),
                ElementsAre("My Bank 00.syx", "My Bank 01.syx", "My Bank 02.syx"));
    EXPECT_EQ(ReadBytes(r.folder / "My Bank 00.syx"), a);
    EXPECT_EQ(ReadBytes(r.folder / "My Bank 01.syx"), b);
    EXPECT_EQ(ReadBytes(r.folder / "My Bank 02.syx"), c);
    EXPECT_EQ(r.files.size(), 3u);
}

TEST(SplitTest, SmallestMultiFileAndEmptyInput) {
    TestFolder dir;
    Bytes file = MakeDump(0x09, 0, 4);
    // 671 bytes yields one file holding just the first 670. In "x.y.syx" only the last extension
    // is removed.
    file.push_back(0xF7);
    const SplitResult r = SplitMultiPatchSyxFile(dir.path(), "x.y.syx", file, kClock);
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(FileNames(dir.path() / "2021-01-17 x.y"), ElementsAre("x.y 00.syx"));
    EXPECT_EQ(ReadBytes(dir.path() / "2021-01-17 x.y" / "x.y 00.syx"), MakeDump(0x09, 0, 4));

    // Empty input gives code -1 and creates no subfolder.
    EXPECT_EQ(SplitMultiPatchSyxFile(dir.path(), "e.syx", {}, kClock).code, -1);
    EXPECT_FALSE(fs::exists(dir.path() / "2021-01-17 e"));
}

// A base name of 244 bytes gives a subfolder name of exactly 255 ("YYYY-MM-DD " + base) and
// file names of 251: the longest that fit, so the split must write them all. One of 255 gives
// a subfolder name that no file system takes: reported, nothing written.
TEST(SplitTest, LongestBaseNameThatFitsIsSplit) {
    TestFolder dir;
    const Bytes file = Concat({MakeDump(0x09, 0, 0), MakeDump(0x09, 0, 1)});
    const std::string base(244, 'b');
    SplitResult r = SplitMultiPatchSyxFile(dir.path(), base + ".syx", file, kClock);
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.subfolderName.size(), 255u);
    EXPECT_THAT(FileNames(r.folder), ElementsAre(base + " 00.syx", base + " 01.syx"));
    EXPECT_EQ(ReadBytes(r.folder / (base + " 01.syx")), MakeDump(0x09, 0, 1));

    // 11 + 255 = 266 bytes is too long for a folder name: code -2. Only the folder from the first
    // split exists.
    r = SplitMultiPatchSyxFile(dir.path(), std::string(255, 'b') + ".syx", file, kClock);
    EXPECT_EQ(r.code, -2);
    EXPECT_THAT(r.message, HasSubstr("File name too long"));
    EXPECT_THAT(FileNames(dir.path()), ElementsAre("2021-01-17 " + base));
}

TEST(SplitTest, FailuresAreReportedAndWrittenFilesStay) {
    TestFolder dir;
    const Bytes file = Concat({MakeDump(0x09, 0, 0), MakeDump(0x09, 0, 1), MakeDump(0x09, 0, 2)});

    // The target is a regular file, so the subfolder cannot be created.
    twtest::WriteBytes(dir / "not a folder", {1});
    SplitResult r = SplitMultiPatchSyxFile(dir / "not a folder", "bank.syx", file, kClock);
    EXPECT_EQ(r.code, -2);
    EXPECT_THAT(r.message, testing::StartsWith("Error:  failed to create Directory"));

    // The second file's name is taken by a folder: the first file stays, the rest is not written.
    fs::create_directories(dir / "2021-01-17 bank" / "bank 01.syx" / "inside");
    // Code -3, and the message names the file that failed and how many were written before it.
    r = SplitMultiPatchSyxFile(dir.path(), "bank.syx", file, kClock);
    EXPECT_EQ(r.code, -3);
    EXPECT_THAT(r.message, HasSubstr("bank 01.syx"));
    EXPECT_THAT(r.message, HasSubstr("1 of 3 files were written."));
    // "bank 01.syx" listed here is the folder made above; "bank 02.syx" is never written.
    EXPECT_THAT(FileNames(dir / "2021-01-17 bank"), ElementsAre("bank 00.syx", "bank 01.syx"));
    EXPECT_EQ(ReadBytes(dir / "2021-01-17 bank" / "bank 00.syx"), MakeDump(0x09, 0, 0));
}

// ---- Saving all ----------------------------------------------------------------------------

TEST(SaveAllTest, EmptyStoreGivesOneCorruptMessageAndAnEmptyFolder) {
    TestFolder dir;
    // All 64 slots are empty. The code is still 0, and only the first corrupt preset gets a
    // message. The stamp folder is created directly in the target.
    TSysExMemory store(64);
    const SaveAllResult r = SaveAllRamPatchesAsSyx(dir.path(), "0209", &store, kClock);
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.messages,
                ElementsAre("Error:  Preset 0 is corrupted and cannot be saved to file !\r\r"
                            "Probably there's more corrupted patches\rbut this message is only "
                            "shown once !"));
    EXPECT_EQ(r.folder, dir.path() / "2021-01-17 14-05-09");
    EXPECT_TRUE(fs::is_directory(r.folder));
    EXPECT_TRUE(FileNames(r.folder).empty());
}

TEST(SaveAllTest, NamesAndBytesOfSavedPatches) {
    TestFolder dir;
    TSysExMemory store(64);
    for (uint16_t i = 0; i < 64; ++i)
        store.Slot(i) = MakeDump(0x09, 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i % 16));
    // Preset 3's file must hold exactly this byte, so saving copies a slot as it stands.
    store.Slot(3)[8] = 44; // stored as it is: byte 8 is not rewritten
    ASSERT_EQ(store.SetPatchName(3, "Pad / Lead?"), 0);
    ASSERT_EQ(store.SetPatchName(7, "?!*<>"), 0);
    ASSERT_EQ(store.SetPatchName(8, "../../escape"), 0);
    // A slot one byte short is corrupt and skipped, leaving 63 files and one message.
    store.Slot(20).resize(669);

    const SaveAllResult r = SaveAllRamPatchesAsSyx(dir.path(), "0209", &store, kClock);
    EXPECT_EQ(r.code, 0);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_THAT(r.messages[0], testing::StartsWith("Error:  Preset 20 is corrupted"));
    const std::vector<std::string> names = FileNames(r.folder);
    EXPECT_EQ(names.size(), 63u);
    EXPECT_EQ(r.files.size(), 63u);
    EXPECT_THAT(names, testing::Contains("Peavey Spectrum Synth Sound 003 Pad  Lead.syx"));
    EXPECT_THAT(names, testing::Contains("Peavey Spectrum Synth Sound 007 .syx"));
    // "../../escape" is cleaned like any name, to "....escape", so the file stays in the folder.
    EXPECT_THAT(names, testing::Contains("Peavey Spectrum Synth Sound 008 ....escape.syx"));
    EXPECT_THAT(names, testing::Contains("Peavey Spectrum Synth Sound 000.syx"));
    EXPECT_THAT(names, testing::Not(testing::Contains(testing::HasSubstr(" 020"))));
    EXPECT_EQ(ReadBytes(r.folder / "Peavey Spectrum Synth Sound 003 Pad  Lead.syx"), store.Slot(3));
    // No file lands outside the stamp folder.
    for (const fs::path &f : r.files)
        EXPECT_EQ(f.parent_path(), r.folder);
}

TEST(SaveAllTest, BassIINamesAndUnknownFamily) {
    TestFolder dir;
    TSysExMemory store(64);
    // Only slots 0 and 63 hold dumps, so preset 1 is the first corrupt one reported.
    store.Slot(0) = MakeDump(0x0E, 0, 0);
    store.Slot(63) = MakeDump(0x0E, 0, 63);
    ASSERT_EQ(store.SetPatchName(63, "Slap"), 0);
    SaveAllResult r = SaveAllRamPatchesAsSyx(dir.path(), "020E", &store, kClock);
    EXPECT_THAT(FileNames(r.folder), ElementsAre("Peavey Spectrum Bass II Sound 000.syx",
                                                 "Peavey Spectrum Bass II Sound 063 Slap.syx"));
    EXPECT_THAT(r.messages, ElementsAre(testing::StartsWith("Error:  Preset 1 is corrupted")));

    TestFolder other;
    // An unknown family gives code -2 before anything is written, not even the folder.
    r = SaveAllRamPatchesAsSyx(other.path(), "0208", &store, kClock);
    EXPECT_EQ(r.code, -2);
    EXPECT_THAT(r.messages, ElementsAre("Internal Error - wrong Synth ID !"));
    EXPECT_TRUE(FileNames(other.path()).empty());

    // A null store gives code -1.
    EXPECT_EQ(SaveAllRamPatchesAsSyx(other.path(), "0209", nullptr, kClock).code, -1);
}

TEST(SaveAllTest, UnwritableFolderOrFile) {
    TestFolder dir;
    TSysExMemory store(64);
    store.Slot(3) = MakeDump(0x09, 0, 3);
    store.Slot(5) = MakeDump(0x09, 0, 5);

    twtest::WriteBytes(dir / "plain file", {1});
    // Saving all reports a folder it cannot create with -1, where the split uses -2.
    SaveAllResult r = SaveAllRamPatchesAsSyx(dir / "plain file", "0209", &store, kClock);
    EXPECT_EQ(r.code, -1);
    EXPECT_THAT(r.messages, ElementsAre("Error:  failed to create Directory"));

    // Preset 3's file name is taken by a folder: its message, and preset 5 is still saved.
    const fs::path folder = dir.path() / "2021-01-17 14-05-09";
    // Preset 0 is empty, so its corrupt message comes first. Preset 3 then fails with its own
    // message, the code stays 0, and preset 5 is still written.
    fs::create_directories(folder / "Peavey Spectrum Synth Sound 003.syx" / "x");
    r = SaveAllRamPatchesAsSyx(dir.path(), "0209", &store, kClock);
    EXPECT_EQ(r.code, 0);
    EXPECT_THAT(r.messages,
                ElementsAre(testing::StartsWith("Error:  Preset 0 is corrupted"),
                            " Exception while saving file 3\rPatchName = " +
                                PathText(folder / "Peavey Spectrum Synth Sound 003.syx")));
    EXPECT_EQ(ReadBytes(folder / "Peavey Spectrum Synth Sound 005.syx"), store.Slot(5));
    EXPECT_THAT(FileNames(folder), ElementsAre("Peavey Spectrum Synth Sound 003.syx",
                                               "Peavey Spectrum Synth Sound 005.syx"));
}
