/*
 * Runs the collection subcommands through the in-process command line, each against a database at
 * db/collection.sqlite in the test's own folder. Each test builds dumps with MakeDump, writes them
 * as files and imports them. It then checks the exact text printed, the files written or left
 * alone, and, when input is refused, status 2 with one error line. The last test leaves out
 * --collection and points the platform's data-folder variable at the test folder instead, then
 * sets it back.
 */
#include <cstdlib>
#include <optional>

#include "clifixture.h"
#include "environment.h"
#include "files/filewrite.h"
#include "files/library.h"

namespace {

using twtest::CliTest;
namespace fs = std::filesystem;

// Model bytes for MakeDump's header; the listings name 0x09 as Synth and 0x0E as Bass II.
constexpr uint8_t kSynth = 0x09;
constexpr uint8_t kBass = 0x0E;

// The short patch ID the commands print and accept is the first 12 characters of the sound digest.
// Name and patch number don't affect it: lead_ and the "Solo Lead" dump (same model and seed,
// other name and patch) are counted as one sound in the import test.
std::string IdOf(const std::vector<uint8_t> &dump) {
    return tw::SoundDigestText(tw::SoundFingerprint(dump)).substr(0, 12);
}

class CollectionCommandTest : public CliTest {
  protected:
    // Puts "collection" in front and --collection db/collection.sqlite at the end, so the database
    // option always follows the test's own arguments; later checks find that database under the
    // fixture folder.
    Result Collection(std::vector<std::string> args) {
        args.insert(args.begin(), "collection");
        args.insert(args.end(), {"--collection", "db/collection.sqlite"});
        return Run(args);
    }

    // Three different sounds: the seeds differ, so the parameter rows differ, and the bass also
    // has the other model byte.
    const std::vector<uint8_t> lead_ = MakeDump(kSynth, 5, "Fat Lead", 3);
    const std::vector<uint8_t> pad_ = MakeDump(kSynth, 1, "Warm Pad", 4);
    const std::vector<uint8_t> bass_ = MakeDump(kBass, 0, "Sub Bass", 5);
};

TEST_F(CollectionCommandTest, ImportListsBadFilesOnceAndCountsTheRest) {
    Write("in/lead.syx", lead_);
    Write("in/bank.syx", Concat({pad_, MakeDump(kSynth, 9, "Solo Lead", 3)}));
    Write("in/bass.syx", bass_);
    Write("in/junk.syx", {'h', 'i'});
    // missing.syx is never written. So of the five inputs, two fail: missing.syx and the 2-byte
    // junk.syx. bank.syx holds two dumps, so three good files give four patches, and only three
    // are new because Solo Lead shares lead_'s sound.
    const Result r = Collection({"import", "in", "missing.syx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Problems go to standard output, one tab-separated line each ahead of the summary, while err
    // stays empty and status stays 0.
    EXPECT_EQ(r.out, tw::PathText(Path("missing.syx")) + "\terror: no such file or folder\n" +
                         tw::PathText(Path("in/junk.syx")) +
                         "\terror: too short for a Peavey Spectrum Synth SYX file (2 bytes)\n"
                         "3 files stored, 0 unchanged since the last import, 2 with problems; 4 "
                         "patches, 3 of them new to the collection\n");

    // The second run finds the three good files unchanged. junk.syx is a problem again;
    // missing.syx is not named this time and is not counted.
    const Result again = Collection({"import", "in"});
    EXPECT_NE(again.out.find("0 files stored, 3 unchanged since the last import, 1 with problems"),
              std::string::npos)
        << again.out;

    // bank.syx is read before lead.syx: the sound keeps the name it came with first.
    EXPECT_EQ(Collection({"list"}).out, IdOf(lead_) + "\tSynth\tSolo Lead\tlead\t\n" + IdOf(bass_) +
                                            "\tBass II\tSub Bass\tbass\t\n" + IdOf(pad_) +
                                            "\tSynth\tWarm Pad\tpad\t\n");
    // "FAT" finds the sound although its name is Solo Lead, so --find also searches the other
    // names a sound came with, ignoring case.
    EXPECT_EQ(Collection({"list", "--find", "FAT"}).out,
              IdOf(lead_) + "\tSynth\tSolo Lead\tlead\t\n");
    // Filters combine: kind pad together with device synth leaves only Warm Pad.
    EXPECT_EQ(Collection({"list", "--kind", "pad", "--device", "synth"}).out,
              IdOf(pad_) + "\tSynth\tWarm Pad\tpad\t\n");
    // A filter that matches nothing prints nothing and is no error.
    EXPECT_EQ(Collection({"list", "--device", "synth", "--find", "bass"}).out, "");
    // A kind that does not exist is an error, even one letter off a known kind.
    ExpectError(Collection({"list", "--kind", "pads"}), "no such kind \"pads\"");
}

TEST_F(CollectionCommandTest, ListInJsonHasEveryNameSourceAndMark) {
    Write("lead.syx", lead_);
    // Same sound as lead_ under another name, patch 0 and channel 7; the quotes in the name test
    // the JSON escaping.
    Write("again.syx", MakeDump(kSynth, 0, "Solo \"Lead\"", 3, 7));
    // lead.syx comes first, so "Fat Lead" is the name and the second file's name becomes an alias.
    ASSERT_EQ(Collection({"import", "lead.syx", "again.syx"}).status, 0);
    ASSERT_EQ(Collection({"favourite", IdOf(lead_)}).status, 0);
    const Result r = Collection({"list", "--json"});
    EXPECT_EQ(r.status, 0);
    // again.syx is listed before lead.syx in sources although it was imported second. "added" is
    // the time the fixture's clock returns.
    EXPECT_EQ(r.out, "[\n"
                     "  {\n"
                     "    \"id\": \"" +
                         IdOf(lead_) +
                         "\",\n"
                         "    \"fingerprint\": \"" +
                         tw::SoundDigestText(tw::SoundFingerprint(lead_)) +
                         "\",\n"
                         "    \"device\": \"Synth\",\n"
                         "    \"name\": \"Fat Lead\",\n"
                         "    \"aliases\": [\n"
                         "      \"Solo \\\"Lead\\\"\"\n"
                         "    ],\n"
                         "    \"kinds\": [\n"
                         "      \"lead\"\n"
                         "    ],\n"
                         "    \"tags\": [],\n"
                         "    \"favourite\": true,\n"
                         "    \"hidden\": false,\n"
                         "    \"reviewed\": false,\n"
                         "    \"comment\": \"\",\n"
                         "    \"added\": \"2021-01-17 14:05:09\",\n"
                         "    \"sources\": [\n"
                         "      {\n"
                         "        \"file\": \"" +
                         tw::PathText(Path("again.syx")) +
                         "\",\n"
                         "        \"index\": 0\n"
                         "      },\n"
                         "      {\n"
                         "        \"file\": \"" +
                         tw::PathText(Path("lead.syx")) +
                         "\",\n"
                         "        \"index\": 0\n"
                         "      }\n"
                         "    ]\n"
                         "  }\n"
                         "]\n");
}

TEST_F(CollectionCommandTest, TagUntagAndFavouriteShowThePatchAfterwards) {
    Write("lead.syx", lead_);
    ASSERT_EQ(Collection({"import", "lead.syx"}).status, 0);
    const std::string id = IdOf(lead_);
    // Six hex digits is the shortest prefix an ID command accepts, as the error text further down
    // states.
    const std::string six = id.substr(0, 6);
    // Tags are stored in lower case ("Analog" becomes analog). Each marking command prints the
    // patch's list line afterwards.
    EXPECT_EQ(Collection({"tag", six, "Analog", "keys"}).out,
              id + "\tSynth\tFat Lead\tkeys,lead,analog\t\n");
    // The kind lead can be untagged like any tag, which leaves only keys.
    EXPECT_EQ(Collection({"untag", id, "lead", "analog"}).out, id + "\tSynth\tFat Lead\tkeys\t\n");
    EXPECT_EQ(Collection({"favourite", id}).out, id + "\tSynth\tFat Lead\tkeys\tfavourite\n");
    EXPECT_EQ(Collection({"list", "--favourite"}).out, id + "\tSynth\tFat Lead\tkeys\tfavourite\n");
    EXPECT_EQ(Collection({"favourite", id, "--off"}).out, id + "\tSynth\tFat Lead\tkeys\t\n");
    EXPECT_EQ(Collection({"list", "--favourite"}).out, "");

    ExpectError(Collection({"tag", id, "two words"}), "a tag is one word");
    ExpectError(Collection({"tag", "abc", "x"}), "\"abc\" is no patch ID (6 to 16 hex digits)");
    std::string other = id;
    // Changing the first digit gives a well-formed ID that matches no patch in this one-sound
    // collection.
    other[0] = other[0] == '0' ? '1' : '0';
    ExpectError(Collection({"favourite", other}), "no patch with the ID " + other);
    ExpectError(Collection({"tag", id}), "needs an ID and at least one TAG");
}

TEST_F(CollectionCommandTest, ExportWritesEachPatchUnderItsNameAndNeverOverAnotherFile) {
    Write("lead.syx", lead_);
    // With an empty name, export falls back to a file name built from the patch ID.
    const auto unnamed = MakeDump(kSynth, 3, "", 8);
    Write("bank.syx", Concat({pad_, unnamed}));
    ASSERT_EQ(Collection({"import", "lead.syx", "bank.syx"}).status, 0);
    // A file that is not part of the collection already sits at Warm Pad.syx. Export must choose
    // Warm Pad 2.syx and leave this file as it is.
    Write("out/Warm Pad.syx", {'m', 'i', 'n', 'e'});

    // lead_ is asked for twice, yet three lines come out: the repeat adds no file.
    const Result r =
        Collection({"export", IdOf(lead_), IdOf(pad_), IdOf(unnamed), IdOf(lead_), "--out", "out"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string unnamedFile = "Peavey Spectrum Synth Sound " + IdOf(unnamed) + ".syx";
    EXPECT_EQ(r.out, tw::PathText(Path("out/Fat Lead.syx")) + "\n" +
                         tw::PathText(Path("out/Warm Pad 2.syx")) + "\n" +
                         tw::PathText(Path("out/" + unnamedFile)) + "\n");
    EXPECT_EQ(Read("out/Fat Lead.syx"), lead_);
    EXPECT_EQ(Read("out/Warm Pad.syx"), (std::vector<uint8_t>{'m', 'i', 'n', 'e'}));
    EXPECT_EQ(Read("out/Warm Pad 2.syx"), pad_);
    EXPECT_EQ(Read("out/" + unnamedFile), unnamed);

    // Again: the same files, none added.
    EXPECT_EQ(Collection({"export", IdOf(pad_), "--out", "out"}).out,
              tw::PathText(Path("out/Warm Pad 2.syx")) + "\n");
    // Four entries: three exports plus the file that was there first. Exporting pad_ again reused
    // Warm Pad 2.syx instead of making a third file.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("out")), fs::directory_iterator()), 4);

    // An unknown ID: nothing is written, not even the folder.
    std::string other = IdOf(lead_);
    other[0] = other[0] == '0' ? '1' : '0';
    // The valid first ID writes nothing, because the unknown second ID is found before any writing
    // starts.
    ExpectError(Collection({"export", IdOf(lead_), other, "--out", "new"}), "no patch with the ID");
    EXPECT_FALSE(fs::exists(Path("new")));
}

TEST_F(CollectionCommandTest, SimilarListsTheNearestOfTheSameDevice) {
    auto near = lead_, far = lead_;
    // near differs from lead_ by one step in a single row.
    tw::SetParameterValue(near, 40, static_cast<int8_t>(tw::ParameterValue(lead_, 40) + 1));
    tw::EncodePatchName(near, "Near");
    // far halves the twenty rows 40 to 59, so it is further from lead_ than near.
    for (int row = 40; row < 60; ++row)
        tw::SetParameterValue(far, row, static_cast<int8_t>(tw::ParameterValue(lead_, row) / 2));
    tw::EncodePatchName(far, "Far");
    Write("synth.syx", Concat({lead_, far, near}));
    // The bass has lead_'s seed and so the same row values. It must still not appear, because its
    // device differs.
    Write("bass.syx", MakeDump(kBass, 0, "Same values on the Bass II", 3));
    ASSERT_EQ(Collection({"import", "synth.syx", "bass.syx"}).status, 0);

    const Result r = Collection({"similar", IdOf(lead_)});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }();
    // Only near and far are listed, nearest first; the queried sound and the bass dump are left
    // out.
    ASSERT_EQ(lines.size(), 2u) << r.out;
    // rfind at position 0 checks that the line begins with the text; near's distance starts with
    // 0.0.
    EXPECT_EQ(lines[0].rfind(IdOf(near) + "\tSynth\tNear\t0.0", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind(IdOf(far) + "\tSynth\tFar\t0.", 0), 0u) << lines[1];

    const Result one = Collection({"similar", IdOf(lead_), "--count", "1", "--json"});
    EXPECT_EQ(one.out.rfind("[\n  {\n    \"id\": \"" + IdOf(near) +
                                "\",\n    \"device\": \"Synth\",\n    \"name\": \"Near\",\n"
                                "    \"distance\": 0.0",
                            0),
              0u)
        << one.out;
    // A count of 0 is refused.
    ExpectError(Collection({"similar", IdOf(lead_), "--count", "0"}), "--count must be a number");
}

TEST_F(CollectionCommandTest, ACollectionThatCannotBeUsedIsOneLineAndStatusTwo) {
    // Listing without a database fails and makes no db folder.
    ExpectError(Collection({"list"}), "there is no collection yet");
    EXPECT_FALSE(fs::exists(Path("db")));
    Write("db/collection.sqlite", {'m', 'y', ' ', 'n', 'o', 't', 'e', 's'});
    Write("lead.syx", lead_);
    // A file at the path that is not a database is refused and keeps its bytes.
    ExpectError(Collection({"import", "lead.syx"}), "not a collection: the file is not a database");
    EXPECT_EQ(Read("db/collection.sqlite"),
              (std::vector<uint8_t>{'m', 'y', ' ', 'n', 'o', 't', 'e', 's'}));
    // Run without the Collection helper, so no subcommand is given at all.
    ExpectError(Run({"collection"}), "needs a subcommand");
    ExpectError(Run({"collection", "remove"}), "no subcommand \"remove\"");
}

TEST_F(CollectionCommandTest, WithoutCollectionTheApplicationDataFolderIsUsed) {
#ifdef _WIN32
    const char *const dataFolder = "APPDATA";
#else
    const char *const dataFolder = "XDG_DATA_HOME";
#endif
    // The old value is kept so the variable can be set back right after the two runs, before any
    // check.
    const std::optional<std::string> before = twtest::EnvironmentValue(dataFolder);
    twtest::SetEnvironment(dataFolder, tw::PathText(Path("data")));
    Write("lead.syx", lead_);
    const Result r = Run({"collection", "import", "lead.syx"});
    const Result list = Run({"collection", "list"});
    twtest::SetEnvironment(dataFolder, before);
    EXPECT_EQ(r.status, 0) << r.err;
    // The database lands two Tonewright levels down inside the data folder.
    EXPECT_TRUE(fs::exists(Path("data/Tonewright/Tonewright/collection.sqlite")));
    EXPECT_EQ(list.out, IdOf(lead_) + "\tSynth\tFat Lead\tlead\t\n");
}

} // namespace
