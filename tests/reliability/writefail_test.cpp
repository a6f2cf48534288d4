// Writes that fail: a target folder that cannot be made, a file that cannot be written in
// the middle of a split or a save, and a full device. The message the user sees, the store
// unchanged, the files written before the failure kept, and no half-written file anywhere.
#include <gtest/gtest.h>

#include <sstream>

#include "emulator/virtualmodule.h"
#include "files/filewrite.h"
#include "files/syxfiles.h"
#include "reliability.h"
#include "synth/sysexmemory.h"
#if defined(TW_RELIABILITY_WITH_CLI)
#include "cli/cli.h"
#endif

namespace {

using namespace twrel;

const tw::LocalDateTime kNow{2021, 1, 17, 14, 5, 9};

tw::TSysExMemory FullStore() {
    tw::TSysExMemory store(64);
    for (uint16_t i = 0; i < 64; ++i)
        store.FillSlot(i, tw::GeneratedPatch(0, i));
    return store;
}

std::vector<Bytes> Contents(const tw::TSysExMemory &store) {
    std::vector<Bytes> all;
    for (uint16_t i = 0; i < store.PatchCount(); ++i)
        all.push_back(store.Slot(i));
    return all;
}

Bytes ThreeDumps() {
    Bytes b;
    for (int p = 0; p < 3; ++p) {
        const Bytes d = tw::GeneratedPatch(0, p);
        b.insert(b.end(), d.begin(), d.end());
    }
    return b;
}

// A regular file where the folder should be, and a place where no folder can be made.
std::vector<fs::path> UnwritableFolders(const Folder &folder) {
    WriteFile(folder / "plainfile", {0x01});
    return {folder / "plainfile", "/proc/tonewright-cannot-be-here"};
}

TEST(FailedWrites, SaveAllIntoAFolderThatCannotBeMade) {
    Folder folder;
    for (const fs::path &programFolder : UnwritableFolders(folder)) {
        SCOPED_TRACE(programFolder.string());
        tw::TSysExMemory store = FullStore();
        const auto before = Contents(store);
        const tw::SaveAllResult r = tw::SaveAllRamPatchesAsSyx(programFolder, "0209", &store, kNow);
        EXPECT_EQ(r.code, -1);
        EXPECT_EQ(r.messages, std::vector<std::string>{"Error:  failed to create Directory"});
        EXPECT_TRUE(r.files.empty());
        EXPECT_EQ(Contents(store), before);
    }
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"plainfile"});
}

TEST(FailedWrites, SplitIntoAFolderThatCannotBeMade) {
    Folder folder;
    for (const fs::path &programFolder : UnwritableFolders(folder)) {
        SCOPED_TRACE(programFolder.string());
        const tw::SplitResult r =
            tw::SplitMultiPatchSyxFile(programFolder, "three.syx", ThreeDumps(), kNow);
        EXPECT_EQ(r.code, -2);
        EXPECT_EQ(r.message.rfind("Error:  failed to create Directory", 0), 0u) << r.message;
        EXPECT_TRUE(r.files.empty());
    }
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"plainfile"});
}

// The second file's name is taken by a folder: the first file stays, the split stops and
// says how far it came, and nothing half-written is left.
TEST(FailedWrites, SplitStopsAtAFileThatCannotBeWritten) {
    Folder folder;
    const Bytes bytes = ThreeDumps();
    fs::create_directories(folder / "2021-01-17 three" / "three 01.syx");
    const tw::SplitResult r = tw::SplitMultiPatchSyxFile(folder.path(), "three.syx", bytes, kNow);
    EXPECT_EQ(r.code, -3);
    EXPECT_NE(r.message.find("1 of 3 files were written."), std::string::npos) << r.message;
    ASSERT_EQ(r.files.size(), 1u);
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"2021-01-17 three/three 00.syx"});
    EXPECT_EQ(ReadFile(r.files[0]), Bytes(bytes.begin(), bytes.begin() + 670));
}

// One preset's file cannot be written: its message, and every other preset is saved.
TEST(FailedWrites, SaveAllGoesOnPastAFileThatCannotBeWritten) {
    Folder folder;
    tw::TSysExMemory store = FullStore();
    const auto before = Contents(store);
    const fs::path stamp = folder / "2021-01-17 14-05-09";
    const fs::path blocked = stamp / "Peavey Spectrum Synth Sound 002.syx";
    fs::create_directories(blocked);
    const tw::SaveAllResult r = tw::SaveAllRamPatchesAsSyx(folder.path(), "0209", &store, kNow);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.messages, std::vector<std::string>{" Exception while saving file 2\rPatchName = " +
                                                   tw::PathText(blocked)});
    EXPECT_EQ(r.files.size(), 63u);
    EXPECT_EQ(FilesBelow(folder.path()).size(), 63u);
    EXPECT_FALSE(HasTemporaryFile(folder.path()));
    EXPECT_EQ(ReadFile(stamp / "Peavey Spectrum Synth Sound 063.syx"), store.Slot(63));
    EXPECT_EQ(Contents(store), before);
}

// /dev/full takes the open and refuses the bytes: the write reports it, and a replace
// refuses a target that is no regular file before touching it. (Unix's device.)
#ifndef _WIN32
TEST(FailedWrites, FullDevice) {
    const Bytes dump = tw::GeneratedPatch(0, 0);
    const tw::WriteResult direct = tw::WriteBytesToFile("/dev/full", dump);
    EXPECT_FALSE(direct.ok);
    EXPECT_EQ(direct.error, "No space left on device");
    const tw::WriteResult replaced = tw::ReplaceFileWithBytes("/dev/full", dump);
    EXPECT_FALSE(replaced.ok);
    EXPECT_EQ(replaced.error, "not a regular file");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_FALSE(fs::exists("/dev/.full.tmp"));
}
#endif

#if defined(TW_RELIABILITY_WITH_CLI)
TEST(FailedWrites, CommandLineRenameOntoAFullDeviceOrAFolder) {
    Folder folder;
    const Bytes dump = tw::GeneratedPatch(0, 4);
    WriteFile(folder / "patch.syx", dump);
    fs::create_directory(folder / "taken.syx");
#ifdef _WIN32
    for (const std::string target : {"taken.syx"}) {
#else
    for (const std::string target : {"/dev/full", "taken.syx"}) {
#endif
        SCOPED_TRACE(target);
        tw::cli::CliContext context;
        context.workingFolder = folder.path();
        std::ostringstream out, err;
        EXPECT_EQ(tw::cli::RunCli({"rename", "patch.syx", "New Name", "--out", target}, out, err,
                                  context),
                  2);
        EXPECT_EQ(err.str(),
                  "tonewright-cli: " + target + ": cannot be written: not a regular file\n");
    }
    EXPECT_EQ(ReadFile(folder / "patch.syx"), dump);
    EXPECT_EQ(FilesBelow(folder.path()), std::vector<std::string>{"patch.syx"});
}
#endif

} // namespace
