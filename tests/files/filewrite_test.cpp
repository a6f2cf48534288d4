#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif

#include "files/filewrite.h"
#include "testfolder.h"

using namespace tw;
using twtest::FileNames;
using twtest::ReadBytes;
using twtest::TestFolder;
using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// The temporary file of a replace is made this way: never into a file that is there, which may
// be another writer's.
TEST(FileWriteTest, ANewFileIsNeverOneThatIsThere) {
    TestFolder dir;
    EXPECT_TRUE(WriteBytesToNewFile(dir / "new.syx", Bytes{1, 2}).ok);
    EXPECT_EQ(ReadBytes(dir / "new.syx"), (Bytes{1, 2}));
    const WriteResult again = WriteBytesToNewFile(dir / "new.syx", Bytes{3});
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(again.error, std::generic_category().message(EEXIST));
    EXPECT_EQ(ReadBytes(dir / "new.syx"), (Bytes{1, 2}));
}

TEST(FileWriteTest, ReplacesAndCreates) {
    TestFolder dir;
    EXPECT_TRUE(ReplaceFileWithBytes(dir / "a.syx", Bytes{1, 2, 3}).ok);
    EXPECT_TRUE(ReplaceFileWithBytes(dir / "a.syx", Bytes{9}).ok);
    EXPECT_EQ(ReadBytes(dir / "a.syx"), Bytes{9});
    EXPECT_THAT(FileNames(dir.path()), testing::ElementsAre("a.syx"));
}

// Devices and file size limits are Unix's.
#ifndef _WIN32
TEST(FileWriteTest, FullDeviceIsAnError) {
    const WriteResult r = WriteBytesToFile("/dev/full", Bytes(670, 0x11));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::generic_category().message(ENOSPC));

    // Replacing is refused for anything but a regular file; the device stays as it was.
    const WriteResult replaced = ReplaceFileWithBytes("/dev/full", Bytes(670, 0x11));
    EXPECT_FALSE(replaced.ok);
    EXPECT_FALSE(replaced.error.empty());
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A write that fails half-way (here: the file size limit) keeps the old file whole and leaves
// no temporary file behind.
TEST(FileWriteTest, FailedWriteKeepsTheOldFile) {
    TestFolder dir;
    const Bytes old(670, 0x22);
    ASSERT_TRUE(ReplaceFileWithBytes(dir / "p.syx", old).ok);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const WriteResult r = ReplaceFileWithBytes(dir / "p.syx", Bytes(670, 0x33));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, std::generic_category().message(EFBIG));
    EXPECT_EQ(ReadBytes(dir / "p.syx"), old);
    EXPECT_THAT(FileNames(dir.path()), testing::ElementsAre("p.syx"));
}
#endif

TEST(FileWriteTest, FoldersAndNamesInFolders) {
    TestFolder dir;
    EXPECT_TRUE(CreateFolder(dir / "a" / "b").ok);
    EXPECT_TRUE(CreateFolder(dir / "a" / "b").ok); // an existing folder is fine
    twtest::WriteBytes(dir / "f", {1});
    const WriteResult r = CreateFolder(dir / "f" / "sub");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());

    const fs::path folder = "/music/out";
    EXPECT_EQ(PathInFolder(folder, "Pad 01.syx"), folder / "Pad 01.syx");
    EXPECT_EQ(PathInFolder(folder, "../../etc/x"), folder / ".._.._etc_x");
    EXPECT_EQ(PathInFolder(folder, ".."), folder / "_");
    EXPECT_EQ(PathInFolder(folder, ""), folder / "_");
    EXPECT_EQ(PathInFolder(folder, "Bäss").parent_path(), folder);
}

// Only a regular file of at most 64 MiB is read, and looking never blocks: a FIFO nobody
// writes to, a device and a huge file are refused with their reason before anything is read.
TEST(FileReadTest, RefusesWhatIsNoRegularFileOrOverTheLimit) {
    TestFolder dir;
#ifndef _WIN32
    ASSERT_EQ(::mkfifo((dir / "x.syx").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero.syx");
#endif
    fs::create_directory(dir / "folder.syx");
    twtest::WriteBytes(dir / "big.syx", {});
    fs::resize_file(dir / "big.syx", MaxReadFileSize + 1); // sparse: no disk used
    const struct {
        fs::path file;
        std::string reason;
    } cases[] = {
#ifndef _WIN32
        {dir / "x.syx", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir / "zero.syx", "not a regular file"},
#endif
        {dir / "folder.syx", "Is a directory"},
        {dir / "big.syx", "larger than 64 MiB"},
        {dir / "missing.syx", "No such file or directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.string());
        EXPECT_EQ(FileReadProblem(c.file), c.reason);
        const ReadResult read = ReadWholeFile(c.file);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.error, c.reason);
        EXPECT_TRUE(read.bytes.empty());
    }

    // The limit itself is still read, whole.
    fs::resize_file(dir / "big.syx", MaxReadFileSize);
    EXPECT_EQ(FileReadProblem(dir / "big.syx"), "");
    const ReadResult read = ReadWholeFile(dir / "big.syx");
    EXPECT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.bytes.size(), MaxReadFileSize);
}

// The temporary file of a replace has a short name of its own, so a target whose name is as
// long as the file system allows (255 bytes) is written as well as a short one.
TEST(FileWriteTest, TemporaryNameFitsWhereverTheTargetFits) {
    TestFolder dir;
    for (size_t length : {244u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'p') + ".syx";
        const WriteResult first = ReplaceFileWithBytes(dir / name, Bytes{1, 2});
        EXPECT_TRUE(first.ok) << first.error;
        const WriteResult second = ReplaceFileWithBytes(dir / name, Bytes{3});
        EXPECT_TRUE(second.ok) << second.error;
        EXPECT_EQ(ReadBytes(dir / name), Bytes{3});
        EXPECT_THAT(FileNames(dir.path()), testing::ElementsAre(name));
        fs::remove(dir / name);
    }
    // A name that does not fit is the target's own failure; nothing is left behind.
    const WriteResult tooLong = ReplaceFileWithBytes(dir / std::string(256, 'p'), Bytes{1});
    EXPECT_FALSE(tooLong.ok);
    EXPECT_EQ(tooLong.error, std::generic_category().message(ENAMETOOLONG));
    EXPECT_TRUE(FileNames(dir.path()).empty());
}
