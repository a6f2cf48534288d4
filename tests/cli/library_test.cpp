/*
 * Tests the library command, which indexes every .syx file under a folder. It prints one
 * tab-separated line per patch, or one error line per unreadable file, sorted by relative path.
 * With --json it prints the whole index with a sound digest per patch and the groups of patches
 * whose sounds match. --find and --duplicates narrow that list. Expected digests come from the
 * library's SoundDigest, and the cases cover bad files, non-UTF-8 names and folders that cannot be
 * read.
 */
#include <sys/stat.h>

#include "clifixture.h"
#include "files/library.h"

namespace {

using twtest::CliTest;

constexpr uint8_t kSynth = 0x09;
constexpr uint8_t kBass = 0x0E;

// The digest text for a dump, in the same form the JSON output uses for "sound".
[[maybe_unused]] std::string Sound(const std::vector<uint8_t> &dump) {
    return tw::SoundDigestText(tw::SoundDigest(dump));
}

// An empty subclass, so these tests get their own fixture name.
class LibraryCommandTest : public CliTest {};

// The columns are path, index in file, patch number, device and name. Bad files get an error line,
// yet the run still ends with status 0 and no error text.
TEST_F(LibraryCommandTest, OneLinePerPatchAndOneForEachUnreadableFile) {
    Write("lib/lead.syx", MakeDump(kSynth, 5, "Fat Lead"));
    Write("lib/banks/b.syx", Concat({MakeDump(kBass, 0, "Sub"), MakeDump(kBass, 1, "", 2)}));
    Write("lib/junk.syx", {'h', 'e', 'l', 'l', 'o'});
    // A valid dump in a .txt file is not listed, since only .syx files are read.
    Write("lib/readme.txt", MakeDump(kSynth, 1, "not listed"));
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(Path("lib/fifo.syx").c_str(), 0644), 0); // Windows has no FIFOs
    const std::string fifoLine = "fifo.syx\terror: cannot be read: not a regular file\n";
#else
    const std::string fifoLine;
#endif

    const Result r = Run({"library", "lib"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Lines are sorted by path relative to the folder, so "banks/b.syx" comes before "fifo.syx".
    // The second Bass II patch has an empty name, so its line ends with a tab.
    EXPECT_EQ(r.out,
              "banks/b.syx\t0\t0\tBass II\tSub\n"
              "banks/b.syx\t1\t1\tBass II\t\n" +
                  fifoLine +
                  "junk.syx\terror: too short for a Peavey Spectrum Synth SYX file (5 bytes)\n"
                  "lead.syx\t0\t5\tSynth\tFat Lead\n");
}

// A file name that is not UTF-8 exists on Unix only (Windows keeps names in UTF-16).
#ifndef _WIN32
TEST_F(LibraryCommandTest, JsonIsTheWholeIndexWithItsDuplicates) {
    // A name with a quote and a backslash, so the JSON escaping shows in the expected text.
    const auto lead = MakeDump(kSynth, 3, "Say \"hi\" \\ now");
    Write("lib/a.syx", lead);
    // The same sound on another channel and patch number, in a file whose name is not UTF-8.
    Write("lib/sub/caf\xE9.syx", Concat({MakeDump(kSynth, 1, "Other", 3),
                                         MakeDump(kSynth, 9, "Say \"hi\" \\ now", 1, 4)}));
    // A file of dump size made of 0x41 bytes is listed with a null device, the error from the
    // reader, and no patches.
    Write("lib/x.syx", std::vector<uint8_t>(tw::DumpSize, 0x41));

    const Result r = Run({"library", "lib", "--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The byte E9 in the file name is shown as U+00E9 in the output, as the expected text spells
    // out.
    EXPECT_EQ(r.out, "{\n"
                     "  \"folder\": \"lib\",\n"
                     "  \"files\": [\n"
                     "    {\n"
                     "      \"path\": \"a.syx\",\n"
                     "      \"device\": \"Synth\",\n"
                     "      \"error\": null,\n"
                     "      \"patches\": [\n"
                     "        {\n"
                     "          \"index\": 0,\n"
                     "          \"patch\": 3,\n"
                     "          \"name\": \"Say \\\"hi\\\" \\\\ now\",\n"
                     "          \"sound\": \"" +
                         Sound(lead) +
                         "\"\n"
                         "        }\n"
                         "      ]\n"
                         "    },\n"
                         "    {\n"
                         "      \"path\": \"sub/caf\u00E9.syx\",\n"
                         "      \"device\": \"Synth\",\n"
                         "      \"error\": null,\n"
                         "      \"patches\": [\n"
                         "        {\n"
                         "          \"index\": 0,\n"
                         "          \"patch\": 1,\n"
                         "          \"name\": \"Other\",\n"
                         "          \"sound\": \"" +
                         Sound(MakeDump(kSynth, 1, "Other", 3)) +
                         "\"\n"
                         "        },\n"
                         "        {\n"
                         "          \"index\": 1,\n"
                         "          \"patch\": 9,\n"
                         "          \"name\": \"Say \\\"hi\\\" \\\\ now\",\n"
                         "          \"sound\": \"" +
                         Sound(lead) +
                         "\"\n"
                         "        }\n"
                         "      ]\n"
                         "    },\n"
                         "    {\n"
                         "      \"path\": \"x.syx\",\n"
                         "      \"device\": null,\n"
                         "      \"error\": \"No SYSEX_STATUS_EXCLUSIVE found\",\n"
                         "      \"patches\": []\n"
                         "    }\n"
                         "  ],\n"
                         "  \"duplicates\": [\n"
                         "    [\n"
                         "      {\n"
                         "        \"path\": \"a.syx\",\n"
                         "        \"index\": 0\n"
                         "      },\n"
                         "      {\n"
                         "        \"path\": \"sub/caf\u00E9.syx\",\n"
                         "        \"index\": 1\n"
                         "      }\n"
                         "    ]\n"
                         "  ]\n"
                         "}\n");
}
#endif

// --find matches a part of the name without regard to case, so "Lead" finds "Fat LEAD" and "lead
// soft".
TEST_F(LibraryCommandTest, FindAndDuplicatesNarrowTheList) {
    Write("lib/a.syx", Concat({MakeDump(kSynth, 0, "Fat LEAD"), MakeDump(kSynth, 1, "Pad", 2)}));
    Write("lib/b.syx", MakeDump(kSynth, 7, "lead soft", 3));
    Write("lib/c.syx", MakeDump(kSynth, 2, "Pad", 2));
    Write("lib/d.syx", Concat({MakeDump(kBass, 0, "Bass", 4), MakeDump(kBass, 1, "Bass", 4)}));
    // The same name on another channel is a different sound, so e.syx is not grouped with the Pad
    // duplicates.
    Write("lib/e.syx", MakeDump(kSynth, 2, "Pad", 5)); // another sound under the same name
    Write("lib/junk.syx", {0xF0});

    EXPECT_EQ(Run({"library", "lib", "--find", "Lead"}).out, "a.syx\t0\t0\tSynth\tFat LEAD\n"
                                                             "b.syx\t0\t7\tSynth\tlead soft\n");
    // Duplicate groups go by sound, not by name or patch number, and a blank line separates one
    // group from the next.
    EXPECT_EQ(Run({"library", "lib", "--duplicates"}).out, "a.syx\t1\t1\tSynth\tPad\n"
                                                           "c.syx\t0\t2\tSynth\tPad\n"
                                                           "\n"
                                                           "d.syx\t0\t0\tBass II\tBass\n"
                                                           "d.syx\t1\t1\tBass II\tBass\n");
    // Both filters together keep only duplicates whose name matches. The "lead" patches have no
    // duplicates, so nothing is printed; the --find=value form is accepted too.
    EXPECT_EQ(Run({"library", "lib", "--duplicates", "--find=lead"}).out, "");

    // In JSON the filters leave only the Pad group of a.syx and c.syx, and the unreadable junk.syx
    // is left out as well.
    const Result json = Run({"library", "lib", "--duplicates", "--find", "PAD", "--json"});
    EXPECT_EQ(json.status, 0);
    const std::string &out = json.out;
    EXPECT_NE(out.find("\"path\": \"a.syx\""), std::string::npos);
    EXPECT_NE(out.find("\"path\": \"c.syx\""), std::string::npos);
    EXPECT_EQ(out.find("Fat LEAD"), std::string::npos);
    EXPECT_EQ(out.find("e.syx"), std::string::npos);
    EXPECT_EQ(out.find("d.syx"), std::string::npos);
    EXPECT_EQ(out.find("junk.syx"), std::string::npos);
    EXPECT_NE(out.find("  \"duplicates\": [\n"
                       "    [\n"
                       "      {\n"
                       "        \"path\": \"a.syx\",\n"
                       "        \"index\": 1\n"
                       "      },\n"
                       "      {\n"
                       "        \"path\": \"c.syx\",\n"
                       "        \"index\": 0\n"
                       "      }\n"
                       "    ]\n"
                       "  ]\n"),
              std::string::npos)
        << out;
}

// A folder that is missing, or a path that is a file, ends with status 2 and the system's reason.
// So does a wrong number of arguments, or --find without a value.
TEST_F(LibraryCommandTest, AFolderThatCannotBeReadIsAnError) {
    Write("file.syx", MakeDump(kSynth, 0));
    ExpectError(Run({"library", "nowhere"}),
                "nowhere: the folder cannot be read: No such file or directory");
    ExpectError(Run({"library", "file.syx", "--json"}),
                "file.syx: the folder cannot be read: Not a directory");
    ExpectError(Run({"library"}), "library needs exactly one DIR");
    ExpectError(Run({"library", "a", "b"}), "library needs exactly one DIR");
    ExpectError(Run({"library", ".", "--find"}), "--find needs a value");
    // An empty folder is fine: nothing to list.
    std::filesystem::create_directory(Path("empty"));
    const Result empty = Run({"library", "empty"});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(empty.out, "");
}

} // namespace
