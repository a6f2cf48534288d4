// sheet and bank-list: the files they write, the patch they choose, the kinds they take from
// the collection, and their messages for what they cannot do. The PDF output is read back in
// tests/sheetpdf.

#include <string>

#include "clifixture.h"
#include "sheets/sheetfixture.h"

namespace twtest {
namespace {

// Builds the string byte for byte from what a written file holds, so the tests can search the
// output with find and substr.
std::string Text(const std::vector<uint8_t> &bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A suite of its own over CliTest that adds no members.
class SheetTest : public CliTest {};

// The name holds both angle brackets, so each format shows its own escaping when the output files
// are read back below.
TEST_F(SheetTest, WritesTheSheetOfOnePatchInEachFormat) {
    Write("lead.syx", MakeDump(0x09, 3, "Warm <Lead>", 7));
    // Each run writes its own file and leaves the earlier ones in place, so all three can be read
    // back after the loop.
    for (const char *format : {"html", "csv", "md"}) {
        const std::string out = std::string("lead.") + format;
        const Result r = Run({"sheet", "lead.syx", "--format", format, "--out", out});
        EXPECT_EQ(r.status, 0) << r.err;
        // The same one-line report is expected for every format, and 275 is the number of
        // parameters in this dump's sheet.
        EXPECT_EQ(r.out, out + ": patch sheet of \"Warm <Lead>\", 275 parameters\n");
        EXPECT_EQ(r.err, "");
    }
    const auto csv = ReadCsv(Text(Read("lead.csv")));
    // The 276 rows are one header row plus one row for each of the 275 parameters named in the
    // report.
    EXPECT_EQ(csv.size(), 276u);
    // In html the brackets of the name become the entities &lt; and &gt; inside the heading.
    EXPECT_NE(Text(Read("lead.html")).find("<h1>Warm &lt;Lead&gt;</h1>"), std::string::npos);
    const std::string md = Text(Read("lead.md"));
    // Only the first line of the md is compared: the heading, where the opening bracket is escaped
    // with a backslash and the closing one is left as it is.
    EXPECT_EQ(md.substr(0, md.find('\n')), "# Warm \\<Lead>");
    // The md carries the source file, a date and the device as list items.
    EXPECT_NE(md.find("- Source: lead.syx"), std::string::npos);
    EXPECT_NE(md.find("- Date: 2021-01-17"), std::string::npos);
    EXPECT_NE(md.find("- Device: Spectrum Synth"), std::string::npos);
}

TEST_F(SheetTest, TakesThePatchAtTheIndexAndComparesWithTheSamePlaceOfAnotherBank) {
    // a.syx holds two dumps, so --index chooses which one the sheet shows.
    Write("a.syx", Concat({MakeDump(0x0E, 0, "Zero", 1), MakeDump(0x0E, 1, "One", 2)}));
    auto other = MakeDump(0x0E, 1, "Other one", 2);
    // other differs from "One" in its name and in parameter 174, which is raised by one. The
    // report still counts one differing parameter, so the name is not among the parameters
    // compared.
    tw::SetParameterValue(other, 174, static_cast<int8_t>(tw::ParameterValue(other, 174) + 1));
    // Both compare files hold other: b.syx at index 1, the same place as in a.syx, and single.syx
    // as its only dump. The loop expects the same result from each.
    Write("b.syx", Concat({MakeDump(0x0E, 0, "", 1), other}));
    Write("single.syx", other);

    // Here --index and its value are two arguments; the loop below passes --index=1 as one, and
    // both forms are accepted.
    Result r = Run({"sheet", "a.syx", "--index", "1", "--format", "md", "--out", "one.md"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string md = Text(Read("one.md"));
    EXPECT_EQ(md.substr(0, md.find('\n')), "# One");
    // With --index, the source line carries the dump's place in the file.
    EXPECT_NE(md.find("- Source: a.syx, dump 1"), std::string::npos);
    EXPECT_NE(md.find("- Device: Spectrum Bass II"), std::string::npos);

    for (const char *compare : {"b.syx", "single.syx"}) {
        r = Run({"sheet", "a.syx", "--index=1", "--compare", compare, "--format", "csv", "--out",
                 "diff.csv"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out,
                  "diff.csv: patch sheet of \"One\" and \"Other one\", 1 parameter differs\n");
        const auto csv = ReadCsv(Text(Read("diff.csv")));
        // With --compare, the csv keeps only the parameters that differ: the header row and one
        // row.
        ASSERT_EQ(csv.size(), 2u);
        // Column 2 holds the parameter number, column 4 its value in the sheet's patch and column
        // 6 its value in the compared patch.
        EXPECT_EQ(csv[1][2], "174");
        // The dump is rebuilt with an empty name and still gives the value of "One", so the name
        // does not change parameter 174.
        EXPECT_EQ(csv[1][4], std::to_string(tw::ParameterValue(MakeDump(0x0E, 1, "", 2), 174)));
        EXPECT_EQ(csv[1][6], std::to_string(tw::ParameterValue(other, 174)));
    }
}

// Each fault: one line that says what is wrong, status 2, no file written.
TEST_F(SheetTest, ExplainsWhatItCannotDoAndWritesNothing) {
    // Each case below fails on one of these files. short.syx is 100 bytes, too short for one dump.
    // notes.txt is 670 bytes, the size of one dump, so it passes the size check and fails on what
    // it holds.
    Write("lead.syx", MakeDump(0x09, 3, "Lead"));
    Write("bank.syx", Concat({MakeDump(0x09, 0), MakeDump(0x09, 1), MakeDump(0x09, 2)}));
    Write("two.syx", Concat({MakeDump(0x09, 0), MakeDump(0x09, 1)}));
    Write("bass.syx", MakeDump(0x0E, 3, "Bass"));
    Write("short.syx", std::vector<uint8_t>(100, 0xF0));
    Write("notes.txt", std::vector<uint8_t>(670, 'x'));
    // The --index ranges in the messages come from each file's count. bank.syx holds 3 patches, so
    // 0-2; lead.syx holds 1, so 0, and "-1" is refused against that range. The compare file is
    // checked at the same index as the sheet's file.
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"sheet", "lead.syx", "--out", "x.csv"}, "sheet needs --format pdf|html|csv|md"},
        {{"sheet", "lead.syx", "--format", "txt", "--out", "x"}, "unknown format \"txt\""},
        {{"sheet", "lead.syx", "--format", "csv"}, "sheet needs --out FILE"},
        {{"sheet", "--format", "csv", "--out", "x"}, "sheet needs exactly one FILE"},
        {{"sheet", "lead.syx", "--format", "pdf", "--paper", "a3", "--out", "x"},
         "unknown paper size \"a3\" (a4 or letter)"},
        {{"sheet", "bank.syx", "--format", "csv", "--out", "x"},
         "bank.syx: holds 3 patches; choose one with --index 0-2"},
        {{"sheet", "bank.syx", "--index", "3", "--format", "csv", "--out", "x"},
         "bank.syx: no patch at --index 3; the file holds 3 patches (--index 0-2)"},
        {{"sheet", "lead.syx", "--index", "1", "--format", "csv", "--out", "x"},
         "lead.syx: no patch at --index 1; the file holds 1 patch (--index 0)"},
        {{"sheet", "lead.syx", "--index", "-1", "--format", "csv", "--out", "x"},
         "--index must be a number from 0 to 0 (got \"-1\")"},
        {{"sheet", "short.syx", "--format", "csv", "--out", "x"}, "short.syx: too short"},
        {{"sheet", "notes.txt", "--format", "csv", "--out", "x"},
         "notes.txt: not a dump for the Synth or the Bass II"},
        {{"sheet", "missing.syx", "--format", "csv", "--out", "x"}, "missing.syx: no such file"},
        {{"sheet", "lead.syx", "--compare", "bass.syx", "--format", "csv", "--out", "x"},
         "bass.syx: not a dump for the Synth"},
        {{"sheet", "bank.syx", "--index", "2", "--compare", "two.syx", "--format", "csv", "--out",
          "x"},
         "two.syx: no patch at --index 2; the file holds 2 patches (--index 0-1)"},
        {{"sheet", "lead.syx", "--format", "csv", "--out", "lead.syx/x.csv"}, "cannot be written"},
        {{"bank-list", "lead.syx", "--format", "csv"}, "bank-list needs --out FILE"},
        {{"bank-list", "short.syx", "--format", "md", "--out", "x"}, "short.syx: too short"},
        {{"bank-list", "lead.syx", "--format", "md", "--collection", "none.sqlite", "--out", "x"},
         "none.sqlite"},
    };
    // The trace names the file argument and the message, so a failure shows which case it came
    // from.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.message);
        ExpectError(Run(c.args), c.message);
    }
    // Entries lists only the six files written above, so no refused command left an output file, x
    // and lead.syx/x.csv included.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"bank.syx", "bass.syx", "lead.syx", "notes.txt",
                                                   "short.syx", "two.syx"}));
}

TEST_F(SheetTest, BankListTakesTheKindsTheCollectionKnows) {
    // 64 dumps whose names carry their place in the file.
    std::vector<std::vector<uint8_t>> bank;
    for (uint8_t i = 0; i < 64; ++i)
        bank.push_back(MakeDump(0x09, i, "Sound " + std::to_string(i), i + 1));
    // Only these two are imported into the collection below, so only they can get kinds in the
    // list.
    bank[1] = MakeDump(0x09, 1, "Fat Bass", 100);
    // The leading '=' makes this name look like a spreadsheet formula.
    bank[2] = MakeDump(0x09, 2, "=Warm Pad", 101);
    std::vector<uint8_t> all;
    for (const auto &d : bank)
        all.insert(all.end(), d.begin(), d.end());
    Write("bank.syx", all);
    Write("known.syx", Concat({bank[1], bank[2]}));
    // Asserted, because without the collection nothing that follows can be checked.
    ASSERT_EQ(Run({"collection", "import", "known.syx", "--collection", "c.sqlite"}).status, 0);

    const Result r = Run({"bank-list", "bank.syx", "--collection", "c.sqlite", "--format", "csv",
                          "--out", "bank.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "bank.csv: bank list of 64 presets\n");
    const auto csv = ReadCsv(Text(Read("bank.csv")));
    // The 65 rows are one header row plus one row for each of the 64 presets.
    ASSERT_EQ(csv.size(), 65u);
    EXPECT_EQ(csv[0], (std::vector<std::string>{"number", "name", "kinds"}));
    EXPECT_EQ(csv[1], (std::vector<std::string>{"0", "Sound 0", ""}));
    // The number column is the dump's place in the file: Fat Bass was made with 100 as its last
    // argument, yet it is listed as 1.
    EXPECT_EQ(csv[2], (std::vector<std::string>{"1", "Fat Bass", "bass"}));
    // A name a spreadsheet would take for a formula is kept as text.
    EXPECT_EQ(csv[3], (std::vector<std::string>{"2", "'=Warm Pad", "pad"}));
    // The last row shows that the list reaches the 64th dump.
    EXPECT_EQ(csv[64], (std::vector<std::string>{"63", "Sound 63", ""}));
}

} // namespace
} // namespace twtest
