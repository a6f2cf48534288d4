// Patch sheets and bank lists: the grouping by the window's pages, the values and texts of
// the rows, the compared sheet, and the HTML, CSV and Markdown writers.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "params/parameters.h"
#include "params/valuelabel.h"
#include "sheets/parametergroups.h"
#include "sheets/patchsheet.h"
#include "sheets/sheetfixture.h"
#include "sheets/sheetwriters.h"
#include "synth/devices.h"

namespace {

using namespace tw;
using twtest::ReadCsv;
using twtest::SheetDump;

constexpr int kOsc1ModSource2 = ModSource2FirstNumber + CoupledModSource2Row; // 330

// Where each parameter number stands: its section and its place in the section.
struct Place {
    const ParameterSection *section;
    size_t index;
};
std::map<int, Place> PlacesOfParameters() {
    std::map<int, Place> places;
    for (const ParameterSection &section : ParameterSections())
        for (size_t i = 0; i < section.numbers.size(); ++i)
            places.insert({section.numbers[i], {&section, i}});
    return places;
}

TEST(ParameterSections, HoldEveryParameterOfADumpOnceWhereTheWindowShowsIt) {
    std::multiset<int> seen;
    for (const ParameterSection &section : ParameterSections()) {
        EXPECT_FALSE(section.page.empty());
        EXPECT_FALSE(section.title.empty());
        EXPECT_FALSE(section.numbers.empty()) << section.title;
        seen.insert(section.numbers.begin(), section.numbers.end());
    }
    std::multiset<int> expected;
    for (int row = 0; row < ParameterCount; ++row)
        expected.insert(row);
    expected.insert(kOsc1ModSource2);
    EXPECT_EQ(seen, expected);

    const auto places = PlacesOfParameters();
    const auto at = [&](int number) { return places.at(number).section; };
    // Header strips: the oscillator rows above the DCA strip, the DCA rows under it.
    EXPECT_EQ(at(0)->page, "OSC 1 + OSC 2 > OSC + DCA 1/2");
    EXPECT_EQ(at(0)->title, "OSC 1");
    EXPECT_EQ(at(12)->title, "DCA section of OSC 1");
    EXPECT_EQ(at(29)->title, "DCA section of OSC 2");
    EXPECT_EQ(at(196)->title, "OSC 4");
    EXPECT_EQ(at(174)->title, "Portamento");
    EXPECT_EQ(at(170)->title, "X-Fade");
    EXPECT_EQ(at(160)->page, "General Settings");
    EXPECT_EQ(at(160)->title, "Sample & Hold");
    EXPECT_EQ(at(44)->page, "OSC 1 + OSC 2 > OSC1/2 main parameters");
    EXPECT_EQ(at(225)->page, "OSC 3 + OSC 4 > Filter OSC3/4");
    // The Mod Source 2 row stands on the free line between its partner's two sensitivities.
    EXPECT_EQ(at(kOsc1ModSource2), at(10));
    EXPECT_EQ(places.at(kOsc1ModSource2).index, places.at(10).index + 1);
    EXPECT_EQ(places.at(11).index, places.at(10).index + 2);
    // The left side of a page before its right-hand panel, top-down.
    EXPECT_LT(places.at(48).section, places.at(54).section);
    EXPECT_LT(places.at(74).index, places.at(75).index);
    // Both sides of the reserved page are one section, and hold all 22 reserved rows.
    const ParameterSection *reserved = at(3);
    EXPECT_EQ(reserved, at(260));
    EXPECT_EQ(reserved->numbers.size(), 22u);
    for (int n : reserved->numbers)
        EXPECT_TRUE(IsReservedRow(n)) << n;

    // The pages as the tabs stand: General Settings, OSC 1 + OSC 2, OSC 3 + OSC 4, Reserved;
    // every page's sections together.
    std::vector<std::string> pages;
    for (const ParameterSection &section : ParameterSections())
        if (pages.empty() || pages.back() != section.page)
            pages.push_back(section.page);
    EXPECT_EQ(std::set<std::string>(pages.begin(), pages.end()).size(), pages.size());
    EXPECT_EQ(pages.size(), 16u);
    EXPECT_EQ(pages.front(), "General Settings");
    EXPECT_EQ(pages[1], "OSC 1 + OSC 2 > OSC1/2 main parameters");
    EXPECT_EQ(pages[8], "OSC 3 + OSC 4 > OSC3/4 main parameters");
    EXPECT_EQ(pages.back(), "Reserved");
}

// The CSV read back holds every parameter of the parameter table once, where the window
// shows it, with the value its value box shows and the text its value label shows: the label
// of the slider's value on that device (the Bass II's waves stop at 77).
TEST(PatchSheetCsv, ListsEveryParameterOnceWithTheWindowsValueText) {
    for (const DeviceInfo *device : {DeviceByIndex(DeviceSynth), DeviceByIndex(DeviceBass2)}) {
        SCOPED_TRACE(device->name);
        const uint8_t model = device->index == DeviceSynth ? 0x09 : 0x0E;
        for (unsigned seed : {1u, 2u, 3u}) {
            const auto dump = SheetDump(model, "Sheet", seed);
            const PatchSheet sheet = MakePatchSheet(dump, device->index, {"Sheet", "a.syx"}, "");
            const auto records = ReadCsv(PatchSheetCsv(sheet));
            ASSERT_FALSE(records.empty());
            EXPECT_EQ(records[0], (std::vector<std::string>{"page", "section", "number", "name",
                                                            "value", "value text"}));
            const auto places = PlacesOfParameters();
            std::map<int, int> count;
            for (size_t i = 1; i < records.size(); ++i) {
                const auto &r = records[i];
                ASSERT_EQ(r.size(), 6u) << i;
                const int number = std::stoi(r[2]);
                ++count[number];
                const TParameterRec *rec = ParameterByNumber(number);
                ASSERT_NE(rec, nullptr) << number;
                EXPECT_EQ(r[0], places.at(number).section->page);
                EXPECT_EQ(r[1], places.at(number).section->title);
                EXPECT_TRUE(r[3] == rec->Description || r[3] == rec->Name) << r[3];
                const int slider = *SliderValueInDump(dump, number, device->index);
                EXPECT_EQ(r[5], ValueLabelText(number, slider, device->index)) << number;
                const int value = number == kOsc1ModSource2 ? ModSource2ValueFromDump(dump)
                                                            : ParameterValue(dump, number);
                EXPECT_EQ(r[4], std::to_string(value)) << number;
            }
            EXPECT_EQ(count.size(), size_t(ParameterCount + 1));
            for (const auto &[number, n] : count)
                EXPECT_EQ(n, 1) << number;
        }
    }
}

TEST(PatchSheet, MarksTheValuesAControlHasBeforeAnyPatch) {
    auto dump = SheetDump(0x09, "", 4);
    SetParameterValue(dump, 1, 0);   // Osc1Coarse -24..24 at 0
    SetParameterValue(dump, 12, 5);  // DCA1Level
    SetParameterValue(dump, 16, -1); // out of range: not the default
    SetParameterValue(dump, 9, 0);
    SetModSource2InDump(dump, 16); // row 9 all zero, Mod Source 2 "Off" (16)
    std::map<int, SheetValue> values;
    for (const SheetSection &section : MakePatchSheet(dump, 0, {}, "").sections)
        for (const SheetRow &row : section.rows)
            values[row.number] = row.value;
    EXPECT_TRUE(values[1].atDefault);
    EXPECT_FALSE(values[12].atDefault);
    EXPECT_FALSE(values[16].atDefault);
    EXPECT_TRUE(values[9].atDefault);
    EXPECT_TRUE(values[kOsc1ModSource2].atDefault);
    EXPECT_EQ(values[kOsc1ModSource2].value, 16);
    SetModSource2InDump(dump, 17);
    for (const SheetSection &section : MakePatchSheet(dump, 0, {}, "").sections)
        for (const SheetRow &row : section.rows) {
            if (row.number == 9 || row.number == kOsc1ModSource2) {
                EXPECT_FALSE(row.value.atDefault) << row.number;
            }
        }
}

TEST(ComparedSheet, ListsOnlyTheParametersThatDifferWithBothValues) {
    const auto a = SheetDump(0x09, "A", 5);
    auto b = a;
    SetParameterValue(b, 100, static_cast<int8_t>(ParameterValue(a, 100) + 1));
    SetParameterValue(b, 0, static_cast<int8_t>(ParameterValue(a, 0) == 3 ? 4 : 3));
    SetModSource2InDump(b, ModSource2ValueFromDump(a) == 20 ? 21 : 20); // row 9 and 330
    EncodePatchName(b, "B");

    const PatchSheet sheet = MakeComparedSheet(a, {"A", "a.syx"}, b, {"B", "b.syx"}, 0, "");
    std::vector<int> numbers;
    for (const SheetSection &section : sheet.sections)
        for (const SheetRow &row : section.rows) {
            numbers.push_back(row.number);
            ASSERT_TRUE(row.other);
            EXPECT_EQ(row.value.value, SheetValueOf(a, row.number, 0).value);
            EXPECT_EQ(row.other->value, SheetValueOf(b, row.number, 0).value);
            EXPECT_EQ(row.other->text, SheetValueOf(b, row.number, 0).text);
        }
    // In the window's order: oscillator 1's rows, then aux envelope 1's.
    EXPECT_EQ(numbers, (std::vector<int>{0, 9, kOsc1ModSource2, 100}));
    EXPECT_EQ(sheet.RowCount(), 4u);

    const auto records = ReadCsv(PatchSheetCsv(sheet));
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].size(), 8u);
    EXPECT_EQ(records[4][2], "100");
    EXPECT_EQ(records[4][6], std::to_string(ParameterValue(b, 100)));

    const PatchSheet same = MakeComparedSheet(a, {"A", ""}, a, {"A", ""}, 0, "");
    EXPECT_TRUE(same.sections.empty());
    EXPECT_NE(PatchSheetHtml(same).find("The two patches hold the same values."),
              std::string::npos);
    EXPECT_EQ(ReadCsv(PatchSheetCsv(same)).size(), 1u);
}

// ---- Writers ------------------------------------------------------------------------------

const std::string kOddName = "<b>R&B</b> \"Pad\" 'x' | *y* _z_ [l](u) `c` #1 ~s~";

TEST(SheetWriters, EscapeOddNamesInHtml) {
    const PatchSheet sheet =
        MakePatchSheet(SheetDump(0x09, "", 6), 0, {kOddName, "<dir>/a&b.syx"}, "2024-05-01");
    const std::string html = PatchSheetHtml(sheet);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("R&B"), std::string::npos);
    EXPECT_NE(html.find("<h1>&lt;b&gt;R&amp;B&lt;/b&gt; &quot;Pad&quot; &#39;x&#39; | *y*"),
              std::string::npos);
    EXPECT_NE(html.find("&lt;dir&gt;/a&amp;b.syx"), std::string::npos);
    EXPECT_NE(html.find("<h3>Sample &amp; Hold</h3>"), std::string::npos);
    // One file: nothing is loaded from elsewhere.
    for (const char *outside : {"http", "<link", "<script", "<img", "src=", "url(", "@import"})
        EXPECT_EQ(html.find(outside), std::string::npos) << outside;
    // Every row of the sheet, its text where it says more than the number.
    size_t rows = 0;
    for (size_t at = html.find("<tr"); at != std::string::npos; at = html.find("<tr", at + 1))
        ++rows;
    EXPECT_EQ(rows, sheet.RowCount() + sheet.sections.size() + 3); // + heads and 3 facts
}

TEST(SheetWriters, EscapeOddNamesInMarkdown) {
    EXPECT_EQ(MarkdownEscaped(kOddName),
              "\\<b>R\\&B\\</b> \"Pad\" 'x' \\| \\*y\\* \\_z\\_ \\[l\\](u) \\`c\\` \\#1 \\~s\\~");
    const std::string md =
        PatchSheetMarkdown(MakePatchSheet(SheetDump(0x09, "", 7), 0, {kOddName, "a.syx"}, ""));
    EXPECT_EQ(md.substr(0, md.find('\n')), "# " + MarkdownEscaped(kOddName));

    // A name with a pipe keeps the bank table's three columns.
    auto dump = SheetDump(0x09, "Bass | Lead *", 8);
    const std::string bank = BankListMarkdown(MakeBankList({dump}, 0, "b.syx", ""));
    const std::string row = bank.substr(bank.find("| 0 |"));
    size_t cells = 0;
    for (size_t i = 0; i < row.find('\n'); ++i)
        cells += row[i] == '|' && (i == 0 || row[i - 1] != '\\');
    EXPECT_EQ(cells, 4u) << row;
}

TEST(SheetWriters, QuoteCsvFields) {
    const struct {
        const char *text;
        const char *field;
        const char *textField; // a text from outside: a formula is defused
    } cases[] = {
        {"Plain", "Plain", "Plain"},
        {"a,b", "\"a,b\"", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\"", "\"two\r\nlines\""},
        {"=1+2", "=1+2", "'=1+2"},
        {"-Pad", "-Pad", "'-Pad"},
        {"@SUM(A1),x", "\"@SUM(A1),x\"", "\"'@SUM(A1),x\""},
        {"", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CsvField(c.text), c.field) << c.text;
        EXPECT_EQ(CsvTextField(c.text), c.textField) << c.text;
    }

    // Names with commas and quotes read back as they were; kinds share one field.
    std::vector<std::vector<uint8_t>> dumps{SheetDump(0x09, "Pad, \"Warm\"", 9),
                                            SheetDump(0x09, "\xC3\xA9t\xC3\xA9", 10)};
    const auto records = ReadCsv(BankListCsv(MakeBankList(dumps, 0, "", "", {{"pad", "strings"}})));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1], (std::vector<std::string>{"0", "Pad, \"Warm\"", "pad, strings"}));
    EXPECT_EQ(records[2], (std::vector<std::string>{"1", "\xC3\xA9t\xC3\xA9", ""}));
}

// ---- Bank lists ---------------------------------------------------------------------------

TEST(BankList, NumbersThePresetsWithTheirNamesAndKinds) {
    std::vector<std::vector<uint8_t>> dumps;
    for (unsigned i = 0; i < 64; ++i)
        dumps.push_back(SheetDump(0x0E, "Sound " + std::to_string(i), i));
    dumps[5].clear(); // a preset not downloaded
    // A name at the older place is read as the window reads it; bytes that are not UTF-8
    // read as code page 1252.
    const auto writeCells = [](std::vector<uint8_t> &dump, size_t offset, const std::string &name) {
        for (size_t i = 0; i < name.size(); ++i) {
            dump[offset + 2 * i] = static_cast<uint8_t>(name[i]) >> 4;
            dump[offset + 2 * i + 1] = static_cast<uint8_t>(name[i]) & 0x0F;
        }
    };
    writeCells(dumps[7] = SheetDump(0x0E, "", 70), OldNameOffset, "Old place");
    ASSERT_TRUE(HasOldPlaceName(dumps[7]));
    writeCells(dumps[8] = SheetDump(0x0E, "", 71), NameAreaOffset, "Caf\xE9");

    const BankList list =
        MakeBankList(dumps, DeviceBass2, "bank.syx", "2024-05-01", {{"bass"}, {}, {"lead", "fx"}});
    ASSERT_EQ(list.entries.size(), 64u);
    EXPECT_EQ(list.device, "Spectrum Bass II");
    EXPECT_EQ(list.entries[0].kinds, std::vector<std::string>{"bass"});
    EXPECT_EQ(list.entries[2].kinds, (std::vector<std::string>{"lead", "fx"}));
    EXPECT_TRUE(list.entries[3].kinds.empty());
    EXPECT_EQ(list.entries[63].number, 63);
    EXPECT_EQ(list.entries[63].name, "Sound 63");
    EXPECT_FALSE(list.entries[5].filled);
    EXPECT_TRUE(list.entries[5].name.empty());
    EXPECT_EQ(list.entries[7].name, "Old place");
    EXPECT_EQ(list.entries[8].name, "Caf\xC3\xA9");
    EXPECT_NE(BankListHtml(list).find("<td class=\"number\">5</td><td>(empty)</td>"),
              std::string::npos);
}

} // namespace
