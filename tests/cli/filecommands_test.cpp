/*
 * Drives the tonewright-cli commands end to end through the CliTest fixture, which writes input
 * files into a scratch folder, runs a command line and collects its status and its output and
 * error text. The tests cover info, params, diff, rename, mutate, split, join, to-mid and help.
 * They build dumps with MakeDump and Concat, and they compare outputs either with whole expected
 * texts or with values computed through the same library functions the commands call:
 * DecodePatchName, ParameterValue, MutateSound and the SMF writers. The refusing cases also check,
 * through Entries and Read, that a failed command leaves the folder as it was.
 */
#include "clifixture.h"

#include <sys/stat.h>

#include "files/filewrite.h"
#include "files/smf.h"
#include "files/syxfiles.h"
#include "params/valuenames.h"
#include "synth/devices.h"
#include "synth/sounddesign.h"
#include "synth/sysexmemory.h"

namespace twtest {
namespace {

using Files = CliTest;

// Reads the patch name back through the library decoder, so name checks follow the same layout the
// commands write.
std::string NameIn(const std::vector<uint8_t> &dump) {
    return tw::DecodePatchName(dump);
}

// ---- info -------------------------------------------------------------------------------

TEST_F(Files, InfoListsEveryDumpAndTheTrailingBytes) {
    // Going by the expected output below, this dump has family bytes 020E, patch 7 and channel 15,
    // and its name is empty.
    std::vector<uint8_t> bass = MakeDump(0x0E, 7, "", 2, 15);
    std::vector<uint8_t> bad = MakeDump(0x09, 2);
    bad[3] = 0x1C; // not the Peavey ID
    // The file holds three 670-byte dumps and five loose bytes, so its size is 3 × 670 + 5 = 2015
    // and the dumps start at offsets 0, 670 and 1340. The first name holds a quote and a
    // backslash, which the JSON output has to escape.
    Write("bank.syx", Concat({MakeDump(0x09, 5, "Say \"Hi\" \\ ok"), bass, bad, {1, 2, 3, 4, 5}}));

    // Without --device, a dump whose family is known passes with header 0, so only the dump with
    // the altered ID byte fails, with -101.
    const Result r = Run({"info", "bank.syx", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, R"([
  {
    "file": "bank.syx",
    "size": 2015,
    "dumps": [
      {
        "index": 0,
        "offset": 0,
        "family": "0209",
        "device": "Synth",
        "channel": 0,
        "patch": 5,
        "name": "Say \"Hi\" \\ ok",
        "header": 0
      },
      {
        "index": 1,
        "offset": 670,
        "family": "020E",
        "device": "Bass II",
        "channel": 15,
        "patch": 7,
        "name": "",
        "header": 0
      },
      {
        "index": 2,
        "offset": 1340,
        "family": "0209",
        "device": "Synth",
        "channel": 0,
        "patch": 2,
        "name": "",
        "header": -101
      }
    ],
    "trailing": 5
  }
]
)");

    // Checked against a chosen device, the Bass II dump is the wrong one.
    const Result synth = Run({"info", "bank.syx", "--json", "--device", "synth"});
    // With --device synth the Bass II dump gets -103, while the broken third dump keeps its own
    // fault.
    EXPECT_NE(synth.out.find("\"patch\": 7,\n        \"name\": \"\",\n        \"header\": -103"),
              std::string::npos)
        << synth.out;
    // The text form counts channels from 1, so the stored channel 15 shows as "channel 16".
    const Result text = Run({"info", "bank.syx"});
    EXPECT_NE(text.out.find("Bass II  (020E)  channel 16"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("header -101: not a Peavey dump"), std::string::npos) << text.out;
    // The five loose bytes at the end are reported as a count and are not treated as a dump.
    EXPECT_NE(text.out.find("5 bytes after the last whole dump"), std::string::npos);
}

// A block of 670 zero bytes is the size of a dump but starts with no SysEx byte, so it is reported
// as "unknown (0000)" with -100. The Organ dump parses but is refused with -103.
TEST_F(Files, InfoNamesTheFaultOfDumpsOfNoKnownDevice) {
    std::vector<uint8_t> organ = MakeDump(0x0D, 1);
    Write("odd.syx", Concat({std::vector<uint8_t>(670, 0), organ}));
    const Result r = Run({"info", "odd.syx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(
        r.out.find("unknown  (0000)  channel 1   patch 0    \"\"  header -100: not a SysEx dump"),
        std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("Organ    (020D)  channel 1   patch 1    \"\"  header -103: not a dump for "
                   "the Synth or the Bass II"),
        std::string::npos)
        << r.out;
}

// Checks that info finds a name stored at the older offset and that the command leaves the file
// byte for byte as it was.
TEST_F(Files, InfoReadsANameKeptAtTheOlderPlaceWithoutChangingTheFile) {
    std::vector<uint8_t> dump = MakeDump(0x09, 0);
    // "Old" from offset 576, as an earlier layout wrote it.
    const uint8_t old[] = {0x04, 0x0F, 0x06, 0x0C, 0x06, 0x04};
    std::copy(std::begin(old), std::end(old), dump.begin() + 576);
    Write("old.syx", dump);
    const Result r = Run({"info", "old.syx", "--json"});
    EXPECT_NE(r.out.find("\"name\": \"Old\""), std::string::npos) << r.out;
    // Reading must not rewrite the file into the newer layout.
    EXPECT_EQ(Read("old.syx"), dump);
}

// Each case has to end with status 2 and one line of text naming the path and the fault, and
// ExpectError checks both.
TEST_F(Files, UnreadableInputsEndWithOneLineAndStatus2) {
    // 669 bytes is one byte short of a whole 670-byte dump.
    Write("short.syx", std::vector<uint8_t>(669, 0xF0));
    Write("empty.syx", {});
    fs::create_directories(Path("folder.syx"));
    Write("good.syx", MakeDump(0x09, 0));
    // Nothing that could block or fill the memory is read: a FIFO (nobody writes to it), a
    // device, a file just over the limit (sparse, so it costs no disk).
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(Path("x.syx").c_str(), 0600), 0);
    // The symlink to /dev/zero checks that the file-type test looks through the link: params on
    // zero.syx is refused as not a regular file instead of reading without end.
    fs::create_symlink("/dev/zero", Path("zero.syx"));
#endif
    // resize_file extends the empty file without writing data, so it is one byte over the limit
    // but takes no space on disk.
    Write("big.syx", {});
    // One byte over MaxReadFileSize is enough to be refused, and the message gives the limit as 64
    // MiB.
    fs::resize_file(Path("big.syx"), tw::MaxReadFileSize + 1);
    struct Case {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{"info", "good.syx", "missing.syx"}, "missing.syx: no such file"},
        {{"info", "short.syx"}, "short.syx: too short for a patch dump (669 bytes"},
        {{"info", "empty.syx"}, "empty.syx: too short"},
        {{"info", "folder.syx"}, "folder.syx: cannot be read: Is a directory"},
#ifndef _WIN32
        {{"info", "x.syx"}, "x.syx: cannot be read: not a regular file"},
        {{"info", "/dev/zero"}, "/dev/zero: cannot be read: not a regular file"},
        {{"params", "zero.syx"}, "zero.syx: cannot be read: not a regular file"},
        {{"join", "good.syx", "x.syx", "--out", "bank.syx"},
         "x.syx: cannot be read: not a regular file"},
#endif
        {{"info", "big.syx"}, "big.syx: cannot be read: larger than 64 MiB"},
        {{"params", "missing.syx"}, "missing.syx: no such file"},
        {{"info", "good.syx", "--device", "organ"}, "unknown device \"organ\""},
        {{"info", "good.syx", "--frobnicate"}, "unknown option --frobnicate"},
        {{"info"}, "info needs at least one FILE"},
        {{"params", "good.syx", "--device"}, "--device needs a value"},
        {{"launch"}, "unknown command \"launch\""},
    };
    // The first case shows that a missing file fails the whole run even after good.syx was read.
    for (const Case &c : cases) {
        // The label uses the command and its first argument, or nothing when there is none, as in
        // {"info"} and {"launch"}.
        SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : ""));
        ExpectError(Run(c.args), c.text);
    }
}

// ---- params -----------------------------------------------------------------------------

TEST_F(Files, ParamsShowsDecodedValuesAndTheLabelsOfTheDevice) {
    // Patch 3 is named "Bell"; each row set below tests a different way a value is shown as text.
    std::vector<uint8_t> dump = MakeDump(0x09, 3, "Bell");
    tw::SetParameterValue(dump, 0, 100);  // a wave the Synth has; past the Bass II's 77
    tw::SetParameterValue(dump, 1, -22);  // a negative value
    tw::SetParameterValue(dump, 9, 0x35); // Mod Source 1 = 5, first Mod Source 2 = 16 + 3
    tw::SetParameterValue(dump, 273, 2);
    Write("synth.syx", dump);
    std::vector<uint8_t> bass = dump;
    // Going by the expectation further down, changing byte 5 to 0x0E is enough for params to treat
    // the copy as a Bass II dump, with the same parameter bytes.
    bass[5] = 0x0E;
    Write("bass.syx", bass);

    const Result r = Run({"params", "synth.syx", "--json"});
    // This is an ASSERT because the row searches below mean nothing if the command failed.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out.rfind("{\n  \"file\": \"synth.syx\",\n  \"device\": \"Synth\",\n  \"patch\": 3,\n"
                    "  \"name\": \"Bell\",\n  \"parameters\": [\n",
                    0),
        0u)
        << r.out.substr(0, 200);
    // Builds the JSON fields of one parameter row as the command lays them out. The description
    // comes from ParameterTable, so the test follows the table's text.
    auto row = [](int n, const std::string &name, int value, const std::string &text) {
        return "\"row\": " + std::to_string(n) + ",\n      \"name\": \"" + name +
               "\",\n      \"description\": \"" + tw::ParameterTable[n].Description +
               "\",\n      \"value\": " + std::to_string(value) + ",\n      \"text\": \"" + text +
               "\"";
    };
    EXPECT_NE(r.out.find(row(0, "Osc1Wave", 100, tw::WaveName(0, 100))), std::string::npos);
    EXPECT_NE(r.out.find(row(1, "Osc1Coarse", -22, "-22")), std::string::npos);
    EXPECT_NE(r.out.find(row(9, "Osc1ModS", 0x35, tw::ModSourceName(5))), std::string::npos);
    EXPECT_NE(r.out.find(row(273, "LegatoInit", 2, "Force Legato On")), std::string::npos);
    // Each JSON object opens one brace: 1 for the top level, 274 for rows 0 to 273 and 14 for the
    // Mod Source 2 entries numbered 330 to 343, which makes 289.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), 1 + 274 + 14);
    // Only the first Mod Source 2 selection is in a dump.
    EXPECT_NE(r.out.find("\"number\": 330,"), std::string::npos);
    // The first Mod Source 2 entry takes 19 from the upper nibble of row 9, and its label is
    // ModSourceName(3).
    EXPECT_NE(r.out.find("\"value\": 19,\n      \"text\": \"" + tw::ModSourceName(3) + "\""),
              std::string::npos);
    // The last entry, 343 = 330 + 13, is not stored in a dump, so both its value and its text are
    // null.
    EXPECT_NE(r.out.find("\"number\": 343,\n      \"name\": \"" +
                         std::string(tw::ModSource2Table[13].Name) +
                         "\",\n      \"description\": \"" + tw::ModSource2Table[13].Description +
                         "\",\n      \"value\": null,\n      \"text\": null"),
              std::string::npos);

    // The Bass II's slider stops at its last wave, and the label shows that wave.
    const Result b = Run({"params", "bass.syx", "--json"});
    // The raw value stays 100, but the label is clamped to wave 77 of device 1.
    EXPECT_NE(b.out.find(row(0, "Osc1Wave", 100, tw::WaveName(1, 77))), std::string::npos)
        << b.out.substr(0, 600);
    // The text form prints a header line with the file, device, patch and name, then a row of
    // name, value and label per parameter.
    const Result text = Run({"params", "synth.syx"});
    EXPECT_NE(text.out.find("synth.syx: Synth, patch 3, name \"Bell\""), std::string::npos);
    // The spacing in this line pins the column widths of the text table.
    EXPECT_NE(text.out.find("LegatoInit          2  Force Legato On"), std::string::npos)
        << text.out;
}

// Each case must end with status 2 and the given message. Several files fail in different ways:
// two patches, the wrong device, an unknown family, and a changed byte 7.
TEST_F(Files, ParamsAndDiffRefuseWhatIsNotOnePatchOfTheDevice) {
    Write("two.syx", Concat({MakeDump(0x09, 0), MakeDump(0x09, 1)}));
    Write("bass.syx", MakeDump(0x0E, 0));
    Write("synth.syx", MakeDump(0x09, 0));
    std::vector<uint8_t> organ = MakeDump(0x0D, 0);
    Write("organ.syx", organ);
    std::vector<uint8_t> request = MakeDump(0x09, 0);
    // Going by the expected message, this single change is enough for the dump to count as
    // something other than a patch dump.
    request[7] = 0x01;
    Write("request.syx", request);
    struct Case {
        std::vector<std::string> args;
        std::string text;
    } cases[] = {
        {{"params", "two.syx"},
         "two.syx: holds 2 patches in 1340 bytes; params needs a single-patch file"},
        {{"params", "bass.syx", "--device", "synth"},
         "bass.syx: not a dump for the Synth (family bytes 020E, a dump for the Bass II)"},
        {{"params", "organ.syx"},
         "organ.syx: not a dump for the Synth or the Bass II (family bytes 020D, Organ)"},
        {{"params", "request.syx"}, "request.syx: not a patch dump"},
        {{"diff", "synth.syx", "bass.syx"}, "bass.syx: not a dump for the Synth"},
        {{"diff", "synth.syx"}, "diff needs two files"},
    };
    // The trace uses c.args[1] without a size check, so each case here needs at least two
    // arguments.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[1]);
        ExpectError(Run(c.args), c.text);
    }
}

// ---- diff -------------------------------------------------------------------------------

TEST_F(Files, DiffListsTheRowsAndNameThatDifferAndSaysSoInItsStatus) {
    // Both files start from the same "Pad" dump, so any difference comes from the edits below.
    const std::vector<uint8_t> a = MakeDump(0x09, 0, "Pad");
    std::vector<uint8_t> b = a;
    tw::SetParameterValue(b, 16, 1); // an on/off switch
    tw::SetParameterValue(b, 42, 0); // filter type
    // These edits must not show up in the diff: only rows 16 and 42 are listed, which shows that
    // the patch number and channel bytes are not compared.
    b[tw::PatchNumberOffset] = 9;    // neither byte 8 nor the channel is a parameter
    b[tw::ChannelOffset] = 4;
    Write("a.syx", a);
    Write("b.syx", b);
    Write("same.syx", b);
    std::vector<uint8_t> renamed = a;
    tw::EncodePatchName(renamed, "Lead");
    Write("renamed.syx", renamed);

    // Files that are equal (b.syx against its copy) give status 0 and the single line "no
    // differences".
    const Result none = Run({"diff", "b.syx", "same.syx"});
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "no differences\n");

    // Differences give status 1, so a script can tell them apart from errors, which use 2.
    const Result r = Run({"diff", "a.syx", "b.syx", "--json"});
    EXPECT_EQ(r.status, 1) << r.err;
    // Row 16's value in a comes from MakeDump, so its label is worked out here and not written as
    // a constant.
    const std::string off = tw::ParameterValue(a, 16) == 0 ? "Off" : "On";
    EXPECT_EQ(r.out,
              "{\n  \"file_a\": \"a.syx\",\n  \"file_b\": \"b.syx\",\n  \"device\": \"Synth\",\n"
              "  \"name\": \"Pad\",\n  \"differences\": [\n"
              "    {\n      \"row\": 16,\n      \"name\": \"" +
                  std::string(tw::ParameterTable[16].Name) +
                  "\",\n      \"a\": " + std::to_string(tw::ParameterValue(a, 16)) +
                  ",\n      \"b\": 1,\n      \"a_text\": \"" + off +
                  "\",\n      \"b_text\": \"On\"\n    },\n"
                  "    {\n      \"row\": 42,\n      \"name\": \"" +
                  std::string(tw::ParameterTable[42].Name) +
                  "\",\n      \"a\": " + std::to_string(tw::ParameterValue(a, 42)) +
                  ",\n      \"b\": 0,\n      \"a_text\": \"" +
                  tw::FilterTypeName(tw::ParameterValue(a, 42)) + "\",\n      \"b_text\": \"" +
                  tw::FilterTypeName(0) + "\"\n    }\n  ]\n}\n");
    // These guards show that a really differs from b in both rows; if MakeDump's defaults changed,
    // the expectation above could pass for the wrong reason.
    ASSERT_NE(tw::ParameterValue(a, 16), 1);
    ASSERT_NE(tw::ParameterValue(a, 42), 0);

    // A different name alone is a difference.
    const Result name = Run({"diff", "a.syx", "renamed.syx", "--json"});
    EXPECT_EQ(name.status, 1);
    EXPECT_NE(
        name.out.find(
            "\"name\": {\n    \"a\": \"Pad\",\n    \"b\": \"Lead\"\n  },\n  \"differences\": []"),
        std::string::npos)
        << name.out;
    // The text form prints the name change and then a count line that names the name as well.
    EXPECT_EQ(Run({"diff", "a.syx", "renamed.syx"}).out,
              "name: \"Pad\" -> \"Lead\"\n0 parameters differ, and the name\n");
}

// ---- rename -----------------------------------------------------------------------------

TEST_F(Files, RenameWritesOnlyTheNameArea) {
    // Going by the info test's pattern, this is patch 12 on channel 6. The expected file is the
    // dump with only the name re-encoded, so every other byte must survive the rename.
    const std::vector<uint8_t> dump = MakeDump(0x0E, 12, "Old name", 3, 6);
    Write("p.syx", dump);

    const Result r = Run({"rename", "p.syx", "Fat Bass"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "p.syx: name \"Fat Bass\"\n");
    std::vector<uint8_t> expected = dump;
    tw::EncodePatchName(expected, "Fat Bass");
    EXPECT_EQ(Read("p.syx"), expected);

    // Into another file: the source stays as it is. A name of more than 39 bytes is cut before
    // the character that would not fit whole.
    const std::string longName = std::string(38, 'x') + "\xC3\xA4" + "tail";
    const Result cut = Run({"rename", "p.syx", longName, "--out", "q.syx"});
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.out, "q.syx: name \"" + std::string(38, 'x') + "\" (cut to 39 bytes)\n");
    // With --out the source p.syx keeps the name written by the first rename.
    EXPECT_EQ(Read("p.syx"), expected);
    EXPECT_EQ(NameIn(Read("q.syx")), std::string(38, 'x'));
}

// Each refusal must end with status 2 and leave the files and the folder listing as they were.
TEST_F(Files, RenameRefusesWithoutTouchingTheFile) {
    const std::vector<uint8_t> two = Concat({MakeDump(0x09, 0), MakeDump(0x09, 1)});
    Write("two.syx", two);
    Write("p.syx", MakeDump(0x09, 0, "Keep"));
    ExpectError(Run({"rename", "two.syx", "New"}), "two.syx: holds 2 patches");
    // A newline in a name is refused as a control character, and nothing is written.
    ExpectError(Run({"rename", "p.syx", "line\nbreak"}), "control character");
    ExpectError(Run({"rename", "p.syx", "New", "--out", "no/such/folder/q.syx"}),
                "no/such/folder/q.syx: cannot be written");
    EXPECT_EQ(Read("two.syx"), two);
    EXPECT_EQ(NameIn(Read("p.syx")), "Keep");
    // Entries lists the scratch folder, so this also shows that no output or temporary file was
    // created.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"p.syx", "two.syx"}));
}

// ---- mutate -----------------------------------------------------------------------------

TEST_F(Files, MutateWritesARepeatableVariationWithinTheLimits) {
    // Row 179 holds 110, above the Bass II's last wave: it comes out at 77 at most.
    const std::vector<uint8_t> dump = MakeDump(0x0E, 5, "Sub", 2);
    // The precondition for the wave clamp below: MakeDump puts 110 into row 179 of a Bass II dump.
    ASSERT_EQ(tw::ParameterValue(dump, 179), 110);
    Write("p.syx", dump);

    // The seed is the largest value a 32-bit unsigned number can hold, the top of the range --seed
    // accepts.
    const Result r =
        Run({"mutate", "p.syx", "--amount", "100", "--seed", "4294967295", "--out", "m.syx"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The expected result comes from the library with the same amount, seed and device, so the
    // command must pass exactly these through and write the dump unchanged.
    const tw::TMutation expected = tw::MutateSound(dump, 100, 4294967295u, tw::DeviceBass2);
    EXPECT_EQ(Read("m.syx"), expected.dump);
    // The printed count is the number of changes MutateSound reports, and the line repeats the
    // seed so the run can be reproduced.
    EXPECT_EQ(r.out, "m.syx: " + std::to_string(expected.changes.size()) +
                         " parameters moved by at most 100 %, seed 4294967295 (--seed "
                         "4294967295 repeats it)\n");
    EXPECT_EQ(Read("p.syx"), dump);
    EXPECT_EQ(NameIn(Read("m.syx")), "Sub");
    // Every waveshape row of the Bass II result has to stay at or below its last wave, 77.
    for (int row : tw::WaveshapeRows)
        EXPECT_LE(tw::ParameterValue(Read("m.syx"), row), 77) << "row " << row;

    // Without --seed a new one is printed, and it repeats that mutation; in place is fine.
    const Result fresh = Run({"mutate", "p.syx", "--amount", "40", "--out", "n.syx"});
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    const size_t at = fresh.out.find("--seed ");
    ASSERT_NE(at, std::string::npos) << fresh.out;
    // The seed runs from just after "--seed " (7 characters) up to the next space.
    const std::string seed = fresh.out.substr(at + 7, fresh.out.find(' ', at + 7) - at - 7);
    // Writing with --out onto the input file itself is allowed, and the same seed and amount must
    // reproduce n.syx exactly.
    ASSERT_EQ(Run({"mutate", "p.syx", "--amount", "40", "--seed", seed, "--out", "p.syx"}).status,
              0);
    EXPECT_EQ(Read("p.syx"), Read("n.syx"));
}

// Every case ends with status 2 before m.syx is written. The listing at the end shows that neither
// m.syx nor any temporary file is left.
TEST_F(Files, MutateRefusesBadInputWithoutWriting) {
    Write("p.syx", MakeDump(0x09, 0));
    Write("two.syx", Concat({MakeDump(0x09, 0), MakeDump(0x09, 1)}));
    const std::string out = "m.syx";
    ExpectError(Run({"mutate", "p.syx", "--out", out}), "needs --amount");
    ExpectError(Run({"mutate", "p.syx", "--amount", "5"}), "needs --out");
    ExpectError(Run({"mutate", "--amount", "5", "--out", out}), "exactly one FILE");
    // 0 and 101 fall just outside the range 1 to 100 on each side.
    ExpectError(Run({"mutate", "p.syx", "--amount", "0", "--out", out}),
                "--amount must be a number from 1 to 100 (got \"0\")");
    ExpectError(Run({"mutate", "p.syx", "--amount", "101", "--out", out}), "--amount");
    // 4294967296 is one more than the largest 32-bit seed, and -1 is below zero; both are refused.
    ExpectError(Run({"mutate", "p.syx", "--amount", "5", "--seed", "4294967296", "--out", out}),
                "--seed must be a number from 0 to 4294967295");
    ExpectError(Run({"mutate", "p.syx", "--amount", "5", "--seed", "-1", "--out", out}), "--seed");
    ExpectError(Run({"mutate", "two.syx", "--amount", "5", "--out", out}),
                "two.syx: holds 2 patches");
    // p.syx is a Synth dump, so forcing bass2 fails, and the test only checks that the message
    // names the file.
    ExpectError(Run({"mutate", "p.syx", "--amount", "5", "--device", "bass2", "--out", out}),
                "p.syx");
    ExpectError(Run({"mutate", "p.syx", "--amount", "5", "--out", "no/such/folder/m.syx"}),
                "cannot be written");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"p.syx", "two.syx"}));
}

// ---- split and join ---------------------------------------------------------------------

TEST_F(Files, SplitWritesEachWholeDumpUnchanged) {
    // The three dumps differ in device, patch and name so that a mix-up between the parts would
    // show.
    const auto d0 = MakeDump(0x09, 0, "A"), d1 = MakeDump(0x0E, 40, "", 2),
               d2 = MakeDump(0x09, 2, "", 3);
    // The 100 bytes of 0x55 after the last dump are too few for a dump, and split reports them.
    Write("in/My Bank.v2.syx", Concat({d0, d1, d2, std::vector<uint8_t>(100, 0x55)}));

    const Result r = Run({"split", "in/My Bank.v2.syx", "--out", "parts"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Parts are named after the input with only its last extension removed, "My Bank.v2", plus a
    // two-digit index from 00, and are written into the --out folder.
    EXPECT_EQ(r.out, "parts/My Bank.v2 00.syx\nparts/My Bank.v2 01.syx\nparts/My Bank.v2 02.syx\n"
                     "in/My Bank.v2.syx: the 100 bytes after the last whole dump were left out\n");
    EXPECT_EQ(Read("parts/My Bank.v2 00.syx"), d0);
    EXPECT_EQ(Read("parts/My Bank.v2 01.syx"), d1);
    EXPECT_EQ(Read("parts/My Bank.v2 02.syx"), d2);

    // Without --out, the window's dated subfolder in the working folder.
    const Result dated = Run({"split", "in/My Bank.v2.syx"});
    EXPECT_EQ(dated.status, 0) << dated.err;
    EXPECT_EQ(Read("2021-01-17 My Bank.v2/My Bank.v2 01.syx"), d1);
}

// The file is one byte short of a dump, so split refuses before it creates any folder, with --out
// or without it.
TEST_F(Files, SplitOfATooShortFileWritesNothing) {
    Write("short.syx", std::vector<uint8_t>(669, 0));
    ExpectError(Run({"split", "short.syx", "--out", "parts"}), "short.syx: too short");
    ExpectError(Run({"split", "short.syx"}), "short.syx: too short");
    EXPECT_EQ(Entries(), std::vector<std::string>{"short.syx"});
}

TEST_F(Files, JoinConcatenatesSinglePatchFilesOfOneDevice) {
    // The second dump is on another channel with name "B", so join must copy each file's bytes as
    // they are.
    const auto a = MakeDump(0x09, 0, "A"), b = MakeDump(0x09, 1, "B", 2);
    Write("a.syx", a);
    Write("b.syx", b);
    Write("bass.syx", MakeDump(0x0E, 2));
    Write("two.syx", Concat({a, b}));
    // The output keeps the order of the arguments, b before a, not the order of the names.
    const Result r = Run({"join", "b.syx", "a.syx", "--out", "bank.syx"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("bank.syx"), Concat({b, a}));

    // A refused join leaves an existing output as it was.
    const std::vector<uint8_t> before = Read("bank.syx");
    // Each refused join must leave bank.syx as it was, which the checks after the loop confirm.
    ExpectError(Run({"join", "a.syx", "two.syx", "--out", "bank.syx"}), "two.syx: holds 2 patches");
    ExpectError(Run({"join", "a.syx", "bass.syx", "--out", "bank.syx"}),
                "bass.syx: not a dump for the Synth");
    ExpectError(Run({"join", "a.syx", "missing.syx", "--out", "bank.syx"}),
                "missing.syx: no such file");
    ExpectError(Run({"join", "a.syx"}), "join needs --out FILE");
    EXPECT_EQ(Read("bank.syx"), before);
    // No temporary output may stay behind after a refusal.
    EXPECT_FALSE(fs::exists(Path("bank.syx.tmp")));
}

// ---- to-mid -----------------------------------------------------------------------------

TEST_F(Files, ToMidWritesWhatTheWindowsExportWrites) {
    const auto d0 = MakeDump(0x09, 0, "One"), d1 = MakeDump(0x09, 1, "", 2),
               d2 = MakeDump(0x09, 2, "", 3);
    // bank.syx holds two dumps and 7 loose bytes, and single.syx adds a third, so to-mid gets
    // three dumps in all.
    Write("bank.syx", Concat({d0, d1, std::vector<uint8_t>(7, 1)}));
    Write("single.syx", d2);
    // The reference files come from the library writers fed through a TSysExMemory of three slots
    // in the same order, so the command output can be compared byte for byte.
    tw::TSysExMemory store(3);
    store.FillSlot(0, d0);
    store.FillSlot(1, d1);
    store.FillSlot(2, d2);
    fs::create_directories(Path("ref"));
    // result counts the dumps written; it has to be 3 for the reference files to be worth
    // comparing against.
    ASSERT_EQ(tw::WriteSmfFile(Path("ref/All"), store, tw::kSmfExportTitle, tw::DumpSize).result,
              3);
    ASSERT_EQ(
        tw::WriteSmfFilePerPatch(Path("ref/One"), store, tw::kSmfExportTitle, tw::DumpSize).result,
        3);

    const Result r = Run({"to-mid", "bank.syx", "single.syx", "--out", "out.mid"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "out.mid\nbank.syx: the 7 bytes after the last whole dump were left out\n");
    EXPECT_EQ(Read("out.mid"), Read("ref/All.mid"));
    // The export is 14 + 8 + 66 + 3 × 673 + 4 = 2111 bytes, with 673 bytes per dump; the 7 loose
    // bytes do not reach the file.
    EXPECT_EQ(Read("out.mid").size(), 14u + 8 + 66 + 3 * 673 + 4);

    fs::create_directories(Path("sub"));
    // With --per-patch, --out is a name prefix and each dump goes to its own "<prefix> NN.mid",
    // numbered 00 to 02 over both inputs.
    const Result per =
        Run({"to-mid", "bank.syx", "single.syx", "--out", "sub/Patch", "--per-patch"});
    EXPECT_EQ(per.status, 0) << per.err;
    EXPECT_EQ(per.out, "sub/Patch 00.mid\nsub/Patch 01.mid\nsub/Patch 02.mid\n"
                       "bank.syx: the 7 bytes after the last whole dump were left out\n");
    for (const char *nn : {"00", "01", "02"}) {
        SCOPED_TRACE(nn);
        EXPECT_EQ(Read(std::string("sub/Patch ") + nn + ".mid"),
                  Read(std::string("ref/One ") + nn + ".mid"));
    }
}

TEST_F(Files, ToMidWritesNothingWhenAnInputIsBad) {
    std::vector<uint8_t> bad = MakeDump(0x09, 1);
    // Changing the first byte of the second dump makes it "not a SysEx dump", and the message
    // locates it as dump 1 at offset 670.
    bad[0] = 0x00;
    Write("bank.syx", Concat({MakeDump(0x09, 0), bad}));
    Write("good.syx", MakeDump(0x09, 0));
    ExpectError(Run({"to-mid", "good.syx", "bank.syx", "--out", "out.mid"}),
                "bank.syx (dump 1 at offset 670): not a SysEx dump");
    // An output in a folder that does not exist fails too, and the message starts with that path.
    ExpectError(Run({"to-mid", "good.syx", "--out", "missing/out.mid"}), "missing/out.mid: ");
    // No out.mid and no partial file may exist after either failure.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"bank.syx", "good.syx"}));
}

// ---- help and version -------------------------------------------------------------------

TEST_F(Files, EveryCommandHasHelp) {
    // Each command's help must end with status 0 and start with a usage line that names the
    // command.
    for (const char *command : {"info", "params", "diff", "rename", "mutate", "split", "join",
                                "to-mid", "collection", "bank", "ports", "fetch", "send"}) {
        SCOPED_TRACE(command);
        const Result r = Run({command, "--help"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out.rfind(std::string("Usage: tonewright-cli ") + command + " ", 0), 0u)
            << r.out;
    }
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("  to-mid      Standard MIDI File export\n"), std::string::npos);
    // --version prints the program name and version on one line.
    EXPECT_EQ(Run({"--version"}).out, "tonewright-cli V 1.00 (2021-01-17)\n");
    // A name after "--" is a name, not a request for help.
    Write("p.syx", MakeDump(0x09, 0));
    // After "--" the argument is taken as the new name, so the file is renamed to "--help" and no
    // help is printed.
    EXPECT_EQ(Run({"rename", "p.syx", "--", "--help"}).out, "p.syx: name \"--help\"\n");
}

} // namespace
} // namespace twtest
