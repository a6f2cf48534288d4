// Bad .syx files given to the load (the window's path) and to the command line's info: the
// message the user sees, the file left as it was, nothing for the store unless it is a patch.
#include <gtest/gtest.h>

#include <sstream>

#include "emulator/virtualmodule.h"
#include "files/filewrite.h"
#include "files/syxfiles.h"
#include "reliability.h"
#include "synth/sysex.h"
#if defined(TW_RELIABILITY_WITH_CLI)
#include "cli/cli.h"
#endif

namespace {

using namespace twrel;

std::string TooShortText(const fs::path &file) {
    return "Error:\r\r\"" + tw::PathText(file) +
           "\" is too short for a Peavey Spectrum Synth SYX file !";
}

struct BadFile {
    const char *name;
    Bytes bytes;
    tw::SyxLoadKind kind;
    std::string message; // "" = the file path is filled in by TooShortText
    int code;
};

Bytes Noise670() {
    Noise noise(670);
    Bytes b(tw::DumpSize);
    for (auto &x : b)
        x = noise.Byte();
    b[0] = 0x3C; // not F0: noise that happens to start like SysEx is another case
    return b;
}

TEST(BadSyxFiles, LoadShowsItsMessageAndGivesTheStoreNothing) {
    const Bytes synth = tw::GeneratedPatch(0, 3);
    const Bytes bass = tw::GeneratedPatch(1, 3);
    Bytes long671 = synth;
    long671.push_back(0xF7);
    const std::vector<BadFile> cases = {
        {"empty.syx", {}, tw::SyxLoadKind::TooShort, "", -1},
        {"one.syx", {0xF0}, tw::SyxLoadKind::TooShort, "", -1},
        {"short669.syx", Bytes(synth.begin(), synth.end() - 1), tw::SyxLoadKind::TooShort, "", -1},
        {"long671.syx", long671, tw::SyxLoadKind::MultiPatch, tw::MultiPatchMessage(1), 1},
        {"noise670.syx", Noise670(), tw::SyxLoadKind::NotForDevice,
         "No SYSEX_STATUS_EXCLUSIVE found", tw::SYSEX_CHECK_NO_STATUS},
        {"bass.syx", bass, tw::SyxLoadKind::NotForDevice,
         "Sorry, but this is a file for the  Peavey  Spectrum  Bass II  !",
         tw::SYSEX_CHECK_WRONG_DEVICE},
    };
    Folder folder;
    for (const BadFile &c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        WriteFile(file, c.bytes);
        const tw::SyxLoad load = tw::ReadSyxFile(file, "0209", 5, 0);
        EXPECT_EQ(load.kind, c.kind);
        EXPECT_EQ(load.code, c.code);
        EXPECT_EQ(load.message, c.message.empty() ? TooShortText(file) : c.message);
        if (c.kind == tw::SyxLoadKind::MultiPatch)
            EXPECT_EQ(load.bytes, c.bytes); // for the split, never for the store
        else
            EXPECT_TRUE(load.bytes.empty());
        EXPECT_EQ(ReadFile(file), c.bytes); // a load never writes
    }
}

TEST(BadSyxFiles, UnreadableFileIsReportedWithTheSystemsReason) {
    Folder folder;
    fs::create_directory(folder / "folder.syx");
    const struct {
        fs::path file;
        const char *reason;
    } cases[] = {{folder / "missing.syx", "No such file or directory"},
                 {folder / "folder.syx", "Is a directory"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.string());
        const tw::SyxLoad load = tw::ReadSyxFile(c.file, "0209", 0, 0);
        EXPECT_EQ(load.kind, tw::SyxLoadKind::Unreadable);
        EXPECT_EQ(load.message,
                  "Error:\r\r\"" + tw::PathText(c.file) + "\"\rcannot be read: " + c.reason);
        EXPECT_TRUE(load.bytes.empty());
    }
}

// A file longer than one dump is split: one file per whole dump, the rest dropped, and the
// source file stays as it was.
TEST(BadSyxFiles, FileOfOneDumpAndOneByteSplitsIntoOneFile) {
    Folder folder;
    Bytes bytes = tw::GeneratedPatch(0, 7);
    bytes.push_back(0x00);
    WriteFile(folder / "long671.syx", bytes);
    const tw::SplitResult split = tw::SplitMultiPatchSyxFile(
        folder.path(), folder / "long671.syx", bytes, tw::LocalDateTime{2021, 1, 17, 14, 5, 9});
    ASSERT_EQ(split.code, 0) << split.message;
    EXPECT_EQ(FilesBelow(folder.path()),
              (std::vector<std::string>{"2021-01-17 long671/long671 00.syx", "long671.syx"}));
    EXPECT_EQ(ReadFile(split.files.at(0)), Bytes(bytes.begin(), bytes.end() - 1));
}

#if defined(TW_RELIABILITY_WITH_CLI)
int RunCli(const Folder &folder, const std::vector<std::string> &args, std::string &out,
           std::string &err) {
    tw::cli::CliContext context;
    context.workingFolder = folder.path();
    std::ostringstream o, e;
    const int status = tw::cli::RunCli(args, o, e, context);
    out = o.str();
    err = e.str();
    return status;
}

// The command line refuses what it cannot read with one line and status 2, and describes
// what it can, however damaged.
TEST(BadSyxFiles, CommandLineInfoOnEveryBadFile) {
    Folder folder;
    WriteFile(folder / "empty.syx", {});
    WriteFile(folder / "short669.syx", Bytes(669, 0x00));
    WriteFile(folder / "noise670.syx", Noise670());
    fs::create_directory(folder / "folder.syx");
    for (const char *file : {"empty.syx", "short669.syx", "folder.syx", "missing.syx"}) {
        SCOPED_TRACE(file);
        std::string out, err;
        EXPECT_EQ(RunCli(folder, {"info", file}, out, err), 2);
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(file), std::string::npos) << err;
    }
    std::string out, err;
    EXPECT_EQ(RunCli(folder, {"info", "noise670.syx"}, out, err), 0) << err;
    EXPECT_NE(out.find("header -100"), std::string::npos) << out;
}

// A dump that is not the Peavey manufacturer's, in a file that names no device: its fault is
// described without a device to compare with.
TEST(BadSyxFiles, CommandLineInfoOnAForeignDumpWithoutDevice) {
    Folder folder;
    Bytes foreign = tw::GeneratedPatch(0, 1);
    foreign[3] = 0x41; // another manufacturer
    foreign[5] = 0x33; // and no family of ours
    WriteFile(folder / "foreign.syx", foreign);
    std::string out, err;
    EXPECT_EQ(RunCli(folder, {"info", "foreign.syx"}, out, err), 0) << err;
    EXPECT_NE(out.find("header -101: not a Peavey dump"), std::string::npos) << out;
    EXPECT_EQ(RunCli(folder, {"info", "--json", "foreign.syx"}, out, err), 0) << err;
    EXPECT_NE(out.find("-101"), std::string::npos) << out;
}
#endif

} // namespace
