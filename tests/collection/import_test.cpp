/*
 * Tests importing dump files and folders into a collection. Sounds are merged by fingerprint with
 * every source kept, and unchanged files are skipped on later imports. Bad files are listed with
 * their reasons while the rest is stored. A cancelled import keeps what it stored before the
 * cancel, and module presets are stored with their preset number and date. SourceTexts turns a
 * patch's sources into the text shown for them, so whole lists can be compared. Each test writes
 * files under the fixture's folder, imports them through the fixture or Db(), and reads the result
 * back through Find, Patches, Dump and Count.
 */
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>

#include "collectionfixture.h"
#include "files/library.h"
#include "synth/devices.h"

namespace {

using namespace twtest;
using tw::PatchSource;

std::vector<std::string> SourceTexts(const tw::CollectionPatch &patch) {
    std::vector<std::string> texts;
    for (const PatchSource &s : patch.sources)
        texts.push_back(tw::SourceText(s));
    return texts;
}

class ImportTest : public CollectionTest {};

TEST_F(ImportTest, OneRecordPerSoundWithEverySourceItWasSeenIn) {
    // Patch 5 on channel 0; the bank's second dump has the same seed on patch 9, channel 4.
    const auto lead = MakeDump(kSynth, 3, "Fat Lead", 5, 0);
    // The same sound on another channel and patch number, and the same parameters on the
    // Bass II, which is another sound.
    const fs::path a = Write("in/a.syx", lead);
    const fs::path bank =
        Write("in/sub/bank.syx",
              Concat({MakeDump(kSynth, 7, "Other"), MakeDump(kSynth, 3, "Fat Lead", 9, 4)}));
    Write("in/bass.syx", MakeDump(kBass, 3, "Fat Lead"));
    const tw::ImportReport report = Import({Path("in")});
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(report.filesFound, 3u);
    EXPECT_EQ(report.filesStored, 3u);
    // Four dumps are read but only three sounds are added: the Fat Lead on channel 4 joins the
    // first one.
    EXPECT_EQ(report.patchesRead, 4u);
    EXPECT_EQ(report.patchesAdded, 3u);

    tw::CollectionFilter synth;
    synth.device = tw::DeviceSynth;
    synth.text = "fat lead";
    const std::vector<tw::CollectionPatch> found = All(synth);
    ASSERT_EQ(found.size(), 1u);
    const tw::CollectionPatch &patch = found[0];
    EXPECT_EQ(patch.fingerprint, tw::SoundDigestText(tw::SoundFingerprint(lead)));
    EXPECT_EQ(patch.Id(), patch.fingerprint.substr(0, 12));
    // The date comes from the fixture's fixed clock.
    EXPECT_EQ(patch.added, "2024-03-09 20:15:00");
    // Each source names the file and the index of the dump within it.
    EXPECT_EQ(SourceTexts(patch), (std::vector<std::string>{tw::PathText(a) + ", dump 0",
                                                            tw::PathText(bank) + ", dump 1"}));
    // The dump kept is the first one seen.
    const auto dump = Db().Dump(patch.key);
    EXPECT_EQ(dump.value, lead);
    EXPECT_EQ(Db().Count().value, 3u);
}

TEST_F(ImportTest, AnOldPlaceNameIsTheSameSoundAsTheMovedOne) {
    const auto current = MakeDump(kSynth, 4, "Brass Hit");
    auto old = current;
    tw::MoveOldPlaceName(old); // clears 576-588; the old layout has the name there instead
    // Bytes 589 to 668 are shifted 13 places down to 576, and the last 13 are zeroed, so the old
    // layout holds the same data at its own offsets.
    std::copy(current.begin() + 589, current.begin() + 669, old.begin() + 576);
    std::fill(old.begin() + 656, old.begin() + 669, 0);
    ASSERT_TRUE(tw::HasOldPlaceName(old));
    Write("old.syx", old);
    Write("new.syx", current);
    Import({Path("old.syx"), Path("new.syx")});
    const tw::CollectionPatch patch = Only();
    EXPECT_EQ(patch.name, "Brass Hit");
    EXPECT_EQ(patch.sources.size(), 2u);
}

TEST_F(ImportTest, AnImportOfTheSameFilesAgainSkipsThemAndReadsChangedOnes) {
    Write("in/a.syx", MakeDump(kSynth, 1, "One"));
    Write("in/b.syx", MakeDump(kSynth, 2, "Two"));
    Import({Path("in")});

    Write("in/b.syx", MakeDump(kSynth, 2, "Two renamed"));
    // Moves b.syx's time 2 s later, so it differs from the time recorded at the first import.
    fs::last_write_time(Path("in/b.syx"),
                        fs::last_write_time(Path("in/b.syx")) + std::chrono::seconds(2));
    Write("in/c.syx", MakeDump(kSynth, 3, "Three"));
    // a.syx, named through the folder and on its own, is counted once: three files, of which a is
    // unchanged and b and c are stored.
    const tw::ImportReport again = Import({Path("in"), Path("in/a.syx")});
    EXPECT_EQ(again.filesFound, 3u);
    EXPECT_EQ(again.filesUnchanged, 1u);
    EXPECT_EQ(again.filesStored, 2u);
    // Two renamed is the same sound as Two, so it becomes an alias and only Three is a new patch.
    EXPECT_EQ(again.patchesAdded, 1u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"One", "Three", "Two"}));
    tw::CollectionFilter renamed;
    renamed.otherNamesOnly = true;
    ASSERT_EQ(All(renamed).size(), 1u);
    EXPECT_EQ(All(renamed)[0].aliases, std::vector<std::string>{"Two renamed"});
}

TEST_F(ImportTest, BadFilesAreListedOnceWithTheirReasonAndTheRestIsStored) {
    Write("in/good.syx", MakeDump(kSynth, 1, "Good"));
    Write("in/short.syx", {0xF0, 0x00});
    // A model byte that is neither the Synth's nor the Bass II's.
    Write("in/foreign.syx", MakeDump(0x33, 1, "Elsewhere"));
    // A good Bass II dump followed by a dump-sized run of zero bytes.
    const auto part = Concat({MakeDump(kBass, 2, "Half"), std::vector<uint8_t>(tw::DumpSize, 0)});
    Write("in/part.syx", part);
    // The reason the library gives for the bank's second dump, as its listing shows it.
    tw::LibraryFile listing;
    tw::ListFileDumps(part, listing);
    const std::string partFault = listing.error;
    // The second dump starts right after the first, so offset 670 shows that a dump is 670 bytes
    // long.
    ASSERT_NE(partFault.find("dump 1 at offset 670"), std::string::npos) << partFault;
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(Path("in/fifo.syx").c_str(), 0644), 0); // Windows has no FIFOs
#endif
    // Only .syx files are looked at, even though this file holds a valid dump.
    Write("in/notes.txt", MakeDump(kSynth, 5, "not looked at"));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Missing appears twice and short.syx and in/ repeat paths already given, yet each problem
        // is listed once.
        const tw::ImportReport report = Import(
            {Path("in"), Path("missing"), Path("in/short.syx"), Path("in/"), Path("missing")});
        std::vector<std::string> problems;
        for (const tw::ImportProblem &p : report.problems)
            problems.push_back(p.path + ": " + p.reason);
        const std::string in = tw::PathText(Path("in")) + "/";
        std::vector<std::string> expected{
            tw::PathText(Path("missing")) + ": no such file or folder",
            in + "fifo.syx: cannot be read: not a regular file",
            in + "foreign.syx: not a dump for the Synth or the Bass II (family bytes 0233)",
            in + "part.syx: " + partFault,
            in + "short.syx: too short for a Peavey Spectrum Synth SYX file (2 bytes)"};
#ifdef _WIN32
        // Windows has no FIFO, so its line is dropped from the expected list.
        expected.erase(expected.begin() + 1);
#endif
        EXPECT_EQ(problems, expected);
        // The good dump of the half-bad bank is stored; the bank is read again next time so
        // that its fault is listed again.
        EXPECT_EQ(report.filesStored, round == 0 ? 2u : 1u);
        EXPECT_EQ(report.filesUnchanged, round == 0 ? 0u : 1u);
    }
    // Half, the good dump of the half-bad bank, is stored beside Good.
    EXPECT_EQ(Names(), (std::vector<std::string>{"Good", "Half"}));
}

TEST_F(ImportTest, ACancelledImportKeepsTheFilesBeforeItAndTheNextOneCompletesIt) {
    for (int i = 0; i < 6; ++i)
        Write("in/" + std::to_string(i) + ".syx", MakeDump(kSynth, i + 1, "P" + std::to_string(i)));
    std::atomic<bool> cancel{false};
    tw::ImportOptions options;
    options.cancel = &cancel;
    std::vector<size_t> progress;
    // Progress is reported before each file with the count found; cancelling once two files are
    // done stops the import before the third.
    options.progress = [&](size_t done, size_t found) {
        progress.push_back(done);
        EXPECT_EQ(found, 6u);
        if (done == 2)
            cancel = true;
    };
    const tw::ImportReport first = Db().Import({Path("in")}, options);
    EXPECT_TRUE(first.cancelled);
    EXPECT_EQ(first.filesStored, 2u);
    EXPECT_EQ(progress, (std::vector<size_t>{0, 1, 2}));
    EXPECT_EQ(Db().Count().value, 2u);

    const tw::ImportReport second = Import({Path("in")});
    EXPECT_FALSE(second.cancelled);
    // The two files stored before the cancel are skipped as unchanged, and the other four are
    // stored.
    EXPECT_EQ(second.filesUnchanged, 2u);
    EXPECT_EQ(second.filesStored, 4u);
    EXPECT_EQ(Db().Count().value, 6u);
}

TEST_F(ImportTest, TheModulePatchesAreStoredWithPresetAndDate) {
    std::vector<std::vector<uint8_t>> presets = {
        MakeDump(kSynth, 1, "Strings A", 0), {}, MakeDump(kSynth, 1, "", 2)};
    const tw::ImportReport report =
        Db().AddModulePatches(presets, tw::LocalDateTime{2024, 3, 1, 9, 30, 5});
    EXPECT_EQ(report.error, "");
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].path, "module, preset 1");
    // The empty preset is not counted as read; of the two read, preset 2 joins preset 0's patch as
    // a second source.
    EXPECT_EQ(report.patchesRead, 2u);
    EXPECT_EQ(report.patchesAdded, 1u);
    const tw::CollectionPatch patch = Only();
    EXPECT_EQ(patch.name, "Strings A");
    EXPECT_EQ(patch.kinds, std::vector<std::string>{"strings"});
    EXPECT_EQ(SourceTexts(patch),
              (std::vector<std::string>{"module, preset 0, 2024-03-01 09:30:05",
                                        "module, preset 2, 2024-03-01 09:30:05"}));
}

} // namespace
