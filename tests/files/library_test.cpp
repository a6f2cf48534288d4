/*
 * Tests the patch library: SoundDigest fingerprints a dump's sound and name; IndexLibrary walks a
 * folder for .syx files and reads each into a LibraryFile with its device, its patches and an
 * error text. RefreshLibrary starts from an earlier index and reads again only what changed, while
 * a progress callback and a cancel flag follow and stop a scan. DuplicateGroups and FilterLibrary
 * pick rows out of a finished index, and ReadLibraryDump reads one listed dump back from disk only
 * while its file is unchanged. The helpers build dumps with MakeDump and EncodePatchName and write
 * them, alone or back to back as banks, into a TestFolder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "files/codepage.h"
#include "files/filewrite.h"
#include "files/library.h"
#include "synth/devices.h"
#include "synth/patchname.h"
#include "synth/sysex.h"
#include "testfolder.h"

using namespace tw;
using testing::ElementsAre;
using testing::HasSubstr;
using twtest::MakeDump;
using twtest::TestFolder;
using twtest::WriteBytes;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

namespace {

// Family bytes for MakeDump; the index reports them as DeviceSynth and DeviceBass2, as the tests
// below expect.
constexpr uint8_t kSynth = 0x09;
constexpr uint8_t kBass = 0x0E;

// Takes the dump by value, so the caller's bytes stay as they were.
Bytes Named(Bytes dump, const std::string &name) {
    EncodePatchName(dump, name);
    return dump;
}

// The same name as the earlier layout wrote it: 13 bytes lower.
Bytes OldPlaceNamed(Bytes dump, const std::string &name) {
    // The name is first encoded at the current place, then the name area is moved down and the
    // bytes it leaves behind are zeroed, so the name is found only at the older place.
    EncodePatchName(dump, name);
    std::memmove(dump.data() + OldNameOffset, dump.data() + NameAreaOffset, OldNameMoveLength);
    std::memset(dump.data() + OldNameOffset + OldNameMoveLength, 0, OldNameClearLength);
    return dump;
}

// A bank file is simply its dumps one after another, each DumpSize bytes long.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Makes the parent folders first, so a relative path with folders in it can be written in one
// call.
void Write(const TestFolder &folder, const std::string &relative, const Bytes &bytes) {
    fs::create_directories((folder / relative).parent_path());
    WriteBytes(folder / relative, bytes);
}

// The paths come in index order, which the tests expect to be sorted by path.
std::vector<std::string> Paths(const LibraryIndex &index) {
    std::vector<std::string> paths;
    for (const LibraryFile &f : index.files)
        paths.push_back(f.path);
    return paths;
}

// A missing entry is recorded as a test failure, and a static empty entry is returned so the test
// can go on without a dangling reference.
const LibraryFile &File(const LibraryIndex &index, const std::string &path) {
    for (const LibraryFile &f : index.files)
        if (f.path == path)
            return f;
    ADD_FAILURE() << "no entry " << path;
    static const LibraryFile none;
    return none;
}

} // namespace

// ---- The sound digest --------------------------------------------------------------------

TEST(SoundDigestTest, OnlyTheSoundAndTheNameCount) {
    // Each variant below changes exactly one thing against this dump.
    const Bytes lead = Named(MakeDump(kSynth, 0, 1), "Lead");
    Bytes moved = lead; // another channel and patch number
    moved[ChannelOffset] = 7;
    moved[PatchNumberOffset] = 42;
    Bytes oneByte = lead;
    // Flips a bit in the middle of the sound area.
    oneByte[300] ^= 0x01;
    Bytes lastSoundByte = lead;
    // Byte 588 is the last byte the digest takes in, so a change there must still count.
    lastSoundByte[588] = 0x01;
    Bytes bass = lead;
    // Byte 5 holds the family byte, which enters the digest, so the same bytes for the other
    // device are another sound.
    bass[5] = kBass;

    const uint64_t digest = SoundDigest(lead);
    EXPECT_NE(digest, 0u);
    EXPECT_EQ(SoundDigest(moved), digest);
    // Other MakeDump arguments and the name at the older place still give the same digest: the
    // name is read from either place before hashing.
    EXPECT_EQ(SoundDigest(OldPlaceNamed(MakeDump(kSynth, 3, 9), "Lead")), digest);
    EXPECT_NE(SoundDigest(oneByte), digest);
    EXPECT_NE(SoundDigest(lastSoundByte), digest);
    EXPECT_NE(SoundDigest(Named(MakeDump(kSynth, 0, 1), "Lead2")), digest);
    EXPECT_NE(SoundDigest(bass), digest);
    // Bytes that are no dump give 0, so 0 can stand for "no digest".
    EXPECT_EQ(SoundDigest(Bytes(100, 0)), 0u);
    // Sixteen lower-case hex digits, zero-padded on the left.
    EXPECT_EQ(SoundDigestText(0x0123456789ABCDEFull), "0123456789abcdef");
    // FNV-1a 64 of the family bytes 02 09, bytes 9-588 (548 of 05, 32 of 00) and "A", as
    // worked out apart from the program: digests kept by one version must match the next.
    EXPECT_EQ(SoundDigestText(SoundDigest(Named(MakeDump(kSynth, 5, 6, 0x05), "A"))),
              "2d2b75969cf86093");
}

// ---- Indexing ----------------------------------------------------------------------------

TEST(LibraryIndexTest, ListsEveryPatchOfEverySyxFileUnderTheFolder) {
    TestFolder folder;
    Write(folder, "lead.syx", Named(MakeDump(kSynth, 2, 17, 0x01), "Fat Lead"));
    // The upper-case ".SYX" extension is indexed too, while notes.txt is skipped even though it
    // holds a valid dump.
    Write(folder, "banks/old/Bass Bank.SYX",
          Concat({Named(MakeDump(kBass, 0, 0, 0x02), "Sub"),
                  OldPlaceNamed(MakeDump(kBass, 0, 1, 0x03), "Older Place"),
                  Named(MakeDump(kBass, 0, 2, 0x04), "")}));
    Write(folder, "banks/notes.txt", Named(MakeDump(kSynth, 0, 1), "not a syx name"));
    // tm_mon counts from 0, so 2 is the third month, as the expected "03" shows; tm_isdst -1 lets
    // mktime decide on daylight saving time, so the stamp reads back as the same local time.
    std::tm local{};
    local.tm_year = 2020 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    fs::last_write_time(folder / "lead.syx",
                        std::chrono::file_clock::from_sys(
                            std::chrono::system_clock::from_time_t(std::mktime(&local))));

    // Only the two .syx files are read, so filesRead is 2.
    const LibraryScan scan = IndexLibrary(folder.path());
    EXPECT_EQ(scan.folderError, "");
    EXPECT_FALSE(scan.cancelled);
    EXPECT_EQ(scan.filesRead, 2u);
    ASSERT_THAT(Paths(scan.index), ElementsAre("banks/old/Bass Bank.SYX", "lead.syx"));

    const LibraryFile &bank = scan.index.files[0];
    EXPECT_EQ(bank.relativePath, fs::path("banks") / "old" / "Bass Bank.SYX");
    EXPECT_EQ(bank.device, DeviceBass2);
    EXPECT_EQ(bank.error, "");
    // The size is the file's size in bytes, here three whole dumps.
    EXPECT_EQ(bank.size, 3 * DumpSize);
    ASSERT_EQ(bank.patches.size(), 3u);
    EXPECT_EQ(bank.patches[0].name, "Sub");
    EXPECT_EQ(bank.patches[1].name, "Older Place");
    EXPECT_EQ(bank.patches[2].name, "");
    // index is the dump's position in its file and patchNumber is read from the dump; MakeDump got
    // 0, 1 and 2 for both here.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bank.patches[i].index, i);
        EXPECT_EQ(bank.patches[i].patchNumber, i);
    }

    const LibraryFile &lead = scan.index.files[1];
    EXPECT_EQ(lead.device, DeviceSynth);
    ASSERT_EQ(lead.patches.size(), 1u);
    EXPECT_EQ(lead.patches[0].name, "Fat Lead");
    EXPECT_EQ(lead.patches[0].patchNumber, 17);
    EXPECT_EQ(lead.patches[0].sound, SoundDigest(Named(MakeDump(kSynth, 2, 17, 0x01), "Fat Lead")));
    // The stamp is the file's modification time in local time, as set above.
    EXPECT_EQ(DateTimeStampText(lead.date), "2020-03-04 05-06-07");
}

// Names that are any bytes, FIFOs, symbolic links and permissions that a child process gives up
// root for: the walk meets these on Unix.
#ifndef _WIN32
TEST(LibraryIndexTest, BadInputIsListedWithItsReason) {
    TestFolder folder;
    // A dump-sized run of bytes that the reader rejects.
    Bytes noise(DumpSize);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 37 + 11);
    // Family bytes the index does not list as Synth or Bass II: one gets the organ message, the
    // other the generic one.
    Bytes organ = MakeDump(0x0D, 0, 0);
    Bytes unknown = MakeDump(0x05, 0, 0);
    Bytes badMiddle = MakeDump(kSynth, 0, 1);
    // Byte 1 is changed, which the reader reports below as a wrong manufacturer ID.
    badMiddle[1] = 0x7F;
    Write(folder, "empty.syx", {});
    Write(folder, "noise.syx", noise);
    Write(folder, "organ.syx", organ);
    Write(folder, "unknown.syx", unknown);
    // Four dumps: the second is broken and the third is for the other device, so two of four are
    // faulty.
    Write(
        folder, "bank.syx",
        Concat({MakeDump(kSynth, 0, 0), badMiddle, MakeDump(kBass, 0, 2), MakeDump(kSynth, 0, 3)}));
    // A folder named like a .syx file is walked as a folder: its content is listed, the folder
    // itself is not.
    fs::create_directory(folder / "folder.syx");
    Write(folder, "folder.syx/inside.syx", MakeDump(kSynth, 0, 5));
    // A FIFO no one writes to would block a read; it must be refused by its type instead.
    ASSERT_EQ(::mkfifo((folder / "fifo.syx").c_str(), 0644), 0);
    // A link to itself cannot be resolved.
    fs::create_symlink("loop.syx", folder / "loop.syx");
    fs::create_symlink("missing", folder / "dangling.syx");
    fs::create_directory(folder / "sub");
    // Links back to an ancestor and to the root must not make the walk list files twice or never
    // end; no "sub/..." path appears below.
    fs::create_directory_symlink("..", folder / "sub" / "up");
    fs::create_directory_symlink(folder.path(), folder / "sub" / "again");
    // A file past the read limit, sparse so that it costs no disk.
    WriteBytes(folder / "huge.syx", {});
    fs::resize_file(folder / "huge.syx", MaxReadFileSize + 1);
    // Not UTF-8: a name as an older Windows program wrote it (E9 is "é" in code page 1252).
    Write(folder, "caf\xE9.syx",
          Named(MakeDump(kSynth, 0, 6), "Pi\xF1"
                                        "a\x7F"
                                        "Colada"));

    // The scan of the folder itself succeeds although many entries in it fail.
    const LibraryScan scan = IndexLibrary(folder.path());
    ASSERT_EQ(scan.folderError, "");
    // Sorted by path, with the non-UTF-8 name shown in UTF-8, and every bad file listed with its
    // reason rather than left out.
    EXPECT_THAT(Paths(scan.index),
                ElementsAre("bank.syx", "caf\u00E9.syx", "dangling.syx", "empty.syx", "fifo.syx",
                            "folder.syx/inside.syx", "huge.syx", "loop.syx", "noise.syx",
                            "organ.syx", "unknown.syx"));
    EXPECT_EQ(File(scan.index, "empty.syx").error,
              "too short for a Peavey Spectrum Synth SYX file (0 bytes)");
    EXPECT_EQ(File(scan.index, "noise.syx").error, "No SYSEX_STATUS_EXCLUSIVE found");
    EXPECT_EQ(File(scan.index, "organ.syx").error,
              "Sorry, but this is a file for the  Peavey  Spectrum  Organ  !");
    EXPECT_EQ(File(scan.index, "unknown.syx").error,
              "not a dump for the Synth or the Bass II (family bytes 0205)");
    EXPECT_EQ(File(scan.index, "fifo.syx").error, "cannot be read: not a regular file");
    EXPECT_EQ(File(scan.index, "huge.syx").error, "cannot be read: larger than 64 MiB");
    EXPECT_THAT(File(scan.index, "loop.syx").error, HasSubstr("cannot be read: "));
    EXPECT_THAT(File(scan.index, "dangling.syx").error, HasSubstr("cannot be read: No such file"));
    // A file that cannot be read or recognised has device -1 and no patches.
    for (const char *path : {"empty.syx", "noise.syx", "organ.syx", "fifo.syx", "loop.syx"}) {
        EXPECT_EQ(File(scan.index, path).device, -1) << path;
        EXPECT_TRUE(File(scan.index, path).patches.empty()) << path;
    }

    // A bank keeps its good dumps; the Bass II dump in a Synth bank is one of the faulty.
    const LibraryFile &bank = File(scan.index, "bank.syx");
    EXPECT_EQ(bank.device, DeviceSynth);
    EXPECT_EQ(bank.error,
              "dump 1 at offset 670: Wrong Manufacturer ID; 2 of 4 dumps are not listed");
    ASSERT_EQ(bank.patches.size(), 2u);
    EXPECT_EQ(bank.patches[0].index, 0);
    // The faulty dumps 1 and 2 are skipped, while index keeps each good dump's position in the
    // file.
    EXPECT_EQ(bank.patches[1].index, 3);

    const LibraryFile &cafe = File(scan.index, "caf\u00E9.syx");
    // relativePath keeps the name's raw bytes, so the file can be opened again, while path is the
    // readable UTF-8 text.
    EXPECT_EQ(cafe.relativePath, fs::path("caf\xE9.syx"));
    ASSERT_EQ(cafe.patches.size(), 1u);
    // The invalid name is read as code page 1252, so F1 becomes "ñ" and the control byte 7F
    // becomes U+FFFD.
    EXPECT_EQ(cafe.patches[0].name, "Pi\u00F1a\uFFFDColada");
}

TEST(LibraryIndexTest, LinkedFoldersAreWalkedOnceUnderTheirRealPath) {
    // A folder outside the scanned one, reached only through a link.
    TestFolder outside;
    Write(outside, "far.syx", MakeDump(kBass, 0, 1));
    TestFolder folder;
    Write(folder, "real/one.syx", MakeDump(kSynth, 0, 1));
    // "a-link" sorts before "real" and still does not take its files.
    fs::create_directory_symlink(folder / "real", folder / "a-link");
    fs::create_directory_symlink(outside.path(), folder / "elsewhere");

    const LibraryScan scan = IndexLibrary(folder.path());
    // The link into the scanned tree is skipped because its target is walked under its real path;
    // the link to the outside folder is walked under the link's name.
    EXPECT_THAT(Paths(scan.index), ElementsAre("elsewhere/far.syx", "real/one.syx"));
}

// Permissions do not hold for root, which the tests may run as: the scan then runs in a
// child process that has given up root.
TEST(LibraryIndexTest, FolderWithoutReadPermissionIsListedWithItsReason) {
    TestFolder folder;
    Write(folder, "open/a.syx", MakeDump(kSynth, 0, 1));
    Write(folder, "closed/b.syx", MakeDump(kSynth, 0, 2));
    // With no permissions the folder cannot be listed by anyone but root.
    fs::permissions(folder / "closed", fs::perms::none);
    // The root folder is opened to all, so the unprivileged child can still enter it.
    fs::permissions(folder.path(), fs::perms::all);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child gives up root so that the permissions apply, and sends its result back as text
    // through the pipe, since the parent cannot see the child's memory.
    if (child == 0) {
        ::close(pipeEnds[0]);
        // Exit code 3 marks a failed setuid, so the parent's check on the exit status catches it.
        if (::geteuid() == 0 && ::setuid(65534) != 0)
            ::_exit(3);
        const LibraryScan scan = IndexLibrary(folder.path());
        std::string text = scan.folderError + "|";
        for (const LibraryFile &f : scan.index.files)
            text += f.path + "=" + f.error + (f.isFolder ? " (folder)" : "") + "|";
        // _exit rather than exit or return keeps the child from running the test framework's exit
        // handlers or flushing copies of the parent's buffers; exit code 4 marks a short write.
        if (::write(pipeEnds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            ::_exit(4);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[512];
    // Reading ends when the child exits and its write end closes; the parent closed its own write
    // end first, or read would never see the end.
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Permissions are restored before any assertion can stop the test, so the TestFolder can still
    // remove the closed folder.
    fs::permissions(folder / "closed", fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The unreadable folder is an entry of its own, with a trailing slash, isFolder set and the
    // reason; the folder error stays empty.
    EXPECT_EQ(text, "|closed/=the folder cannot be read: Permission denied (folder)|open/a.syx=|");

    // The folder itself: no index, the reason.
    const LibraryScan missing = IndexLibrary(folder / "nowhere");
    EXPECT_EQ(missing.folderError, "No such file or directory");
    EXPECT_TRUE(missing.index.files.empty());
    // A regular file given as the folder is refused as a whole.
    EXPECT_EQ(IndexLibrary(folder / "open" / "a.syx").folderError, "Not a directory");
}
#endif

// Names with spaces and letters beyond ASCII, in folders and files, are walked and listed in
// UTF-8; so is a folder whose path is longer than Windows' old limit of 260 characters.
TEST(LibraryIndexTest, NamesBeyondAsciiAndLongPathsAreListed) {
    TestFolder folder;
    // Four levels of 70 characters each, so the folder's path is over 260 characters long.
    const std::string deep = std::string(70, 'd') + "/" + std::string(70, 'e') + "/" +
                             std::string(70, 'f') + "/" + std::string(70, 'g');
    Write(folder, "Bänke/Zwölf Sounds ÆØÅ.syx", Named(MakeDump(kSynth, 0, 1), "Zw\xF6lf"));
    Write(folder, "Ωμέγα 東京.syx", MakeDump(kBass, 0, 2));
    Write(folder, deep + "/Long Path.syx", MakeDump(kBass, 0, 3));
    ASSERT_GT(PathText(folder / deep).size(), 260u);

    const std::string deepFile = deep + "/Long Path.syx";
    const LibraryScan scan = IndexLibrary(folder.path());
    EXPECT_EQ(scan.folderError, "");
    EXPECT_THAT(Paths(scan.index),
                ElementsAre("Bänke/Zwölf Sounds ÆØÅ.syx", deepFile, "Ωμέγα 東京.syx"));
    EXPECT_EQ(File(scan.index, "Bänke/Zwölf Sounds ÆØÅ.syx").patches.at(0).name, "Zwölf");
    EXPECT_EQ(File(scan.index, "Ωμέγα 東京.syx").device, DeviceBass2);
    EXPECT_EQ(File(scan.index, deepFile).patches.at(0).patchNumber, 3);
    // The walk of the long folder alone lists it, not some other folder.
    EXPECT_THAT(Paths(IndexLibrary(folder / deep).index), ElementsAre("Long Path.syx"));
}

TEST(LibraryIndexTest, RefreshReadsOnlyFilesWhoseSizeOrTimeChanged) {
    TestFolder folder;
    Write(folder, "kept.syx", Named(MakeDump(kSynth, 0, 1), "Kept"));
    Write(folder, "changed.syx", Named(MakeDump(kSynth, 0, 2), "Before"));
    Write(folder, "removed.syx", MakeDump(kSynth, 0, 3));
    Write(folder, "broken.syx", {1, 2, 3});
    // The broken file counts as read, and its entry holds an error.
    const LibraryScan first = IndexLibrary(folder.path());
    ASSERT_EQ(first.filesRead, 4u);

    // Same size and time: the entry is kept even though the bytes changed, which shows the
    // file was not read again.
    const auto keptTime = fs::last_write_time(folder / "kept.syx");
    Write(folder, "kept.syx", Named(MakeDump(kSynth, 0, 1), "Edited"));
    // The old time is put back: same size and same time, so the refresh takes the entry from the
    // earlier index.
    fs::last_write_time(folder / "kept.syx", keptTime);
    Write(folder, "changed.syx", Named(MakeDump(kSynth, 0, 2), "After"));
    // Same size as before but another time, which is enough for the file to be read again.
    fs::last_write_time(folder / "changed.syx", keptTime - std::chrono::seconds(10));
    fs::remove(folder / "removed.syx");
    Write(folder, "new/added.syx", Named(MakeDump(kBass, 0, 4), "Added"));

    std::vector<std::pair<size_t, size_t>> calls;
    LibraryScanOptions options;
    options.progress = [&](size_t done, size_t found) { calls.push_back({done, found}); };
    // RefreshLibrary scans the same folder the earlier index was made from, and drops the removed
    // file.
    const LibraryScan second = RefreshLibrary(first.index, options);
    EXPECT_EQ(second.filesRead, 3u); // changed, added, and broken (errors are always re-read)
    ASSERT_THAT(Paths(second.index),
                ElementsAre("broken.syx", "changed.syx", "kept.syx", "new/added.syx"));
    EXPECT_EQ(File(second.index, "kept.syx").patches.at(0).name, "Kept");
    EXPECT_EQ(File(second.index, "changed.syx").patches.at(0).name, "After");
    EXPECT_EQ(File(second.index, "new/added.syx").device, DeviceBass2);
    ASSERT_FALSE(calls.empty());
    // done counts kept entries as well as the files read, so it ends at 4 although only 3 were
    // read.
    EXPECT_EQ(calls.back(), std::make_pair(size_t{4}, size_t{4}));
}

TEST(LibraryIndexTest, ProgressCountsUpAndCancelStopsTheScan) {
    TestFolder folder;
    // 250 files in five folders of 50 each.
    for (int i = 0; i < 250; ++i)
        Write(folder, "f" + std::to_string(i / 50) + "/p" + std::to_string(i) + ".syx",
              MakeDump(kSynth, 0, static_cast<uint8_t>(i % 64)));
    std::vector<std::pair<size_t, size_t>> calls;
    LibraryScanOptions options;
    options.progress = [&](size_t done, size_t found) { calls.push_back({done, found}); };
    const LibraryScan scan = IndexLibrary(folder.path(), options);
    EXPECT_EQ(scan.index.files.size(), 250u);
    // While walking: found grows with done 0; then done grows to found. Two threads read,
    // so which counts in between are reported depends on which thread reads which file.
    ASSERT_GE(calls.size(), 4u);
    // The walk reports found every 100 files and once at its end, each time with done 0.
    EXPECT_THAT(std::vector(calls.begin(), calls.begin() + 3),
                ElementsAre(std::pair<size_t, size_t>{0, 100}, std::pair<size_t, size_t>{0, 200},
                            std::pair<size_t, size_t>{0, 250}));
    // After the walk, done rises strictly while found stays at the total of 250.
    for (size_t k = 3; k < calls.size(); ++k) {
        EXPECT_GT(calls[k].first, calls[k - 1].first);
        EXPECT_EQ(calls[k].second, 250u);
    }
    EXPECT_EQ(calls.back(), (std::pair<size_t, size_t>{250, 250}));

    // Cancelled once the folders are walked: no file is read.
    std::atomic<bool> cancel{false};
    options.cancel = &cancel;
    // The report (0, 250) comes when the walk has ended and before any file is read.
    options.progress = [&](size_t done, size_t found) {
        if (done == 0 && found == 250)
            cancel = true;
    };
    const LibraryScan stopped = IndexLibrary(folder.path(), options);
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(stopped.filesRead, 0u);
    // Cancelled while walking.
    cancel = false;
    // Setting the flag at the first report, (0, 100), stops the walk itself, so the index stays
    // empty.
    options.progress = [&](size_t, size_t) { cancel = true; };
    const LibraryScan early = IndexLibrary(folder.path(), options);
    EXPECT_TRUE(early.cancelled);
    EXPECT_TRUE(early.index.files.empty());
}

// ---- Duplicates and the filter ------------------------------------------------------------

class LibraryViewTest : public testing::Test {
  protected:
    void SetUp() override {
        // The variants below test which dumps count as one sound across files.
        const Bytes pad = Named(MakeDump(kSynth, 0, 1, 0x01), "Warm Pad");
        Bytes padElsewhere = pad;
        padElsewhere[ChannelOffset] = 9;
        padElsewhere[PatchNumberOffset] = 33;
        Bytes padTweaked = pad;
        // A one-byte change in the sound, so c.syx is no duplicate.
        padTweaked[200] ^= 0x01;
        Write(folder_, "a.syx", pad);
        Write(folder_, "Brass/bank.syx",
              Concat({Named(MakeDump(kSynth, 0, 0, 0x02), "ÉTUDE Brass"), padElsewhere}));
        Write(folder_, "c.syx", padTweaked);
        Write(folder_, "d.syx", OldPlaceNamed(MakeDump(kSynth, 0, 7, 0x01), "Warm Pad"));
        Write(folder_, "e.syx", Named(MakeDump(kBass, 0, 1, 0x01), "Warm Pad"));
        // A single byte is no dump: the file is listed with an error and has only its own row.
        Write(folder_, "noise.syx", {0xF0});
        index_ = IndexLibrary(folder_.path()).index;
    }

    // "path#index" of each row; "path" for a file's own row.
    std::vector<std::string> Rows(const std::vector<LibraryPlace> &places) const {
        // p.patch selects the LibraryPatch, while the row shows that patch's index, its position
        // in the file.
        std::vector<std::string> rows;
        for (const LibraryPlace &p : places) {
            const LibraryFile &f = index_.files[p.file];
            rows.push_back(p.patch == kFileRow
                               ? f.path
                               : f.path + "#" + std::to_string(f.patches[p.patch].index));
        }
        return rows;
    }

    TestFolder folder_;
    LibraryIndex index_;
};

TEST_F(LibraryViewTest, DuplicatesAreEqualSoundsAcrossFiles) {
    ASSERT_THAT(Paths(index_),
                ElementsAre("Brass/bank.syx", "a.syx", "c.syx", "d.syx", "e.syx", "noise.syx"));
    // Only the "Warm Pad" sounds of the Synth form a group, and a group spans more than one place.
    const auto groups = DuplicateGroups(index_);
    ASSERT_EQ(groups.size(), 1u);
    // The channel and patch number differ and the name sits at the older place in d.syx:
    // the same sound. c.syx differs in one byte, e.syx is for the other device.
    EXPECT_THAT(Rows(groups[0]), ElementsAre("Brass/bank.syx#1", "a.syx#0", "d.syx#0"));
    // The third argument keeps duplicates only, in the same order as the group.
    EXPECT_THAT(Rows(FilterLibrary(index_, {}, true)),
                ElementsAre("Brass/bank.syx#1", "a.syx#0", "d.syx#0"));
    // A group of which the filter keeps only one is not shown.
    EXPECT_THAT(Rows(FilterLibrary(index_, {"brass", -1, false}, true)), ElementsAre());
}

TEST_F(LibraryViewTest, FilterByNameFileAndDevice) {
    // Each case gives the filter's text, device (-1 for any) and namesOnly, and the rows expected:
    // empty text matches everything, file rows included; matching ignores case, also beyond ASCII;
    // without namesOnly the text also matches the file's path, so "brass" finds both dumps in
    // Brass/bank.syx and "NOISE" the noise file.
    struct Case {
        LibraryFilter filter;
        std::vector<std::string> rows;
    } cases[] = {
        {{},
         {"Brass/bank.syx#0", "Brass/bank.syx#1", "a.syx#0", "c.syx#0", "d.syx#0", "e.syx#0",
          "noise.syx"}},
        {{"WARM pad", -1, false}, {"Brass/bank.syx#1", "a.syx#0", "c.syx#0", "d.syx#0", "e.syx#0"}},
        {{"étude", -1, false}, {"Brass/bank.syx#0"}},
        {{"brass", -1, false}, {"Brass/bank.syx#0", "Brass/bank.syx#1"}},
        {{"brass", -1, true}, {"Brass/bank.syx#0"}},
        {{"NOISE", -1, false}, {"noise.syx"}},
        {{"noise", -1, true}, {}},
        {{"", DeviceBass2, false}, {"e.syx#0"}},
        {{"pad", DeviceSynth, true}, {"Brass/bank.syx#1", "a.syx#0", "c.syx#0", "d.syx#0"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rows(FilterLibrary(index_, c.filter)), c.rows)
            << c.filter.text << " " << c.filter.device << " " << c.filter.namesOnly;
}

TEST_F(LibraryViewTest, AListedDumpIsReadAgainOnlyWhileItIsUnchanged) {
    const std::vector<LibraryPlace> rows = FilterLibrary(index_, {"warm pad", DeviceSynth, true});
    ASSERT_THAT(Rows(rows), ElementsAre("Brass/bank.syx#1", "a.syx#0", "c.syx#0", "d.syx#0"));
    // The dump is read as its bytes stand in the file at its position in the bank, so the patch
    // number is the file's.
    const LibraryDumpRead second = ReadLibraryDump(index_, rows[0]);
    ASSERT_TRUE(second.ok) << second.error;
    const Bytes bank = twtest::ReadBytes(folder_ / "Brass/bank.syx");
    ASSERT_EQ(bank.size(), 2 * DumpSize);
    EXPECT_EQ(second.dump, Bytes(bank.begin() + DumpSize, bank.end()));
    EXPECT_EQ(second.dump[PatchNumberOffset], 33); // as in the file, not yet assigned a preset

    // One byte changes while the file's size stays the same, and the read is still refused.
    Bytes changed = twtest::ReadBytes(folder_ / "a.syx");
    changed[100] ^= 0x01;
    WriteBytes(folder_ / "a.syx", changed);
    const LibraryDumpRead stale = ReadLibraryDump(index_, rows[1]);
    EXPECT_FALSE(stale.ok);
    EXPECT_TRUE(stale.dump.empty());
    EXPECT_EQ(stale.error, "a.syx: the file has changed since it was listed; refresh the library");
    fs::remove(folder_ / "c.syx");
    EXPECT_THAT(ReadLibraryDump(index_, rows[2]).error,
                HasSubstr("c.syx: cannot be read: No such file"));
    // A file's own row has no dump, so there is nothing to read.
    EXPECT_FALSE(ReadLibraryDump(index_, {0, kFileRow}).ok);
}

TEST(LibraryTextTest, CaseFoldingAndReadableText) {
    EXPECT_TRUE(ContainsIgnoringCase("Fat LEAD 2", "lead"));
    EXPECT_TRUE(ContainsIgnoringCase("Fat lead", "LEAD"));
    EXPECT_TRUE(ContainsIgnoringCase("Crème Brûlée", "CRÈME"));
    EXPECT_TRUE(ContainsIgnoringCase("anything", ""));
    EXPECT_FALSE(ContainsIgnoringCase("Lead", "leads"));
    // × and ÷ differ by one bit, as an upper- and lower-case letter pair do, but they are no such
    // pair.
    EXPECT_FALSE(ContainsIgnoringCase("\u00D7", "\u00F7")); // × and ÷ are no letter pair

    // Valid UTF-8 is kept as it is; otherwise the text is read as code page 1252, with bytes that
    // have no character there and control characters replaced by U+FFFD, and a cut-off UTF-8
    // sequence makes the whole text invalid, so C3 reads as "Ã".
    const struct {
        std::string in, out;
    } cases[] = {
        {"Pad \u00E4\u20AC\U0001D11E", "Pad \u00E4\u20AC\U0001D11E"}, // valid UTF-8 stays
        {"Caf\xE9", "Caf\u00E9"},                                     // code page 1252
        {"\x80\x81", "\u20AC\uFFFD"},                                 // 81 has no character
        {"a\nb\x7F", "a\uFFFDb\uFFFD"},                               // controls
        {"x\xC3", "x\u00C3"},                                         // cut-off sequence
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadableText(c.in), c.out) << c.in;
}
