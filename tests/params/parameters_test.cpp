/*
 * Checks the parameter table and the code that reads and writes values in a patch dump. The table
 * checks cover row ranges against the documented block layouts, names that must repeat across
 * block copies, sample rows, reserved rows and the fourteen Mod Source 2 rows with their partners.
 * The numbering checks cover parameter numbers 0-273 and 330-343 and the gap between them. The
 * remaining tests go from nibble-pair decoding to dump offsets, rows that keep only their low
 * nibble, and slider reads and writes in which row 9 also holds Mod Source 2. They finish with
 * clamping to each row's range, where only the waveshape rows depend on the device.
 */
#include "params/parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tw {
namespace {

// An inclusive range of values, compared with a row's Min and Max.
struct Range {
    int min;
    int max;
};

// Ranges shared by many rows: a signed sensitivity of ±99, a 4-bit source, a full 7-bit value, a
// 0-99 level and a switch.
constexpr Range Sens{-99, 99};
constexpr Range Nib{0, 15};
constexpr Range Full{0, 127};
constexpr Range Pct{0, 99};
constexpr Range OnOff{0, 1};

// The repeating blocks of a patch, laid out offset by offset as the module documents them.
// clang-format off
constexpr std::array<Range, 17> kOscillator = {{
    {0, 123}, {-24, 24}, Sens, Nib,    // wave, coarse, fine, reserved
    Full, Nib, Sens, Nib,              // sample start, its mod source and sensitivity, reserved
    {0, 13}, Nib, Sens, Sens,          // pitch mod range, mod source 1, two sensitivities
    Pct, Nib, Sens, Sens,              // DCA level, mod source 1, two sensitivities
    OnOff}};                           // hard sync (oscillators 1 and 3 only)
// Like kOscillator, each of these layouts lists one range per offset inside a block, and a copy of
// the block starts at its first row.
constexpr std::array<Range, 15> kFilter = {{
    Pct, Pct, Nib, Sens, Sens,         // cutoff, resonance, mod source 1, two sensitivities
    Nib, Sens, Nib, Sens,              // mod source 3, resonance mod source
    {0, 3}, Sens, Full, Sens, Sens,    // type, envelope, key scaling break point and slopes
    Nib}};                             // reserved
constexpr std::array<Range, 20> kEnvelope = {{
    Full, Full, Full, Full, Full, Full, // delay, attack, hold, decay, sustain, release
    Sens, Nib,                          // velocity level, reserved
    Nib, Sens, Nib, Sens, Nib, Sens,    // level, delay, attack mod sources
    Nib, Sens, Nib, Sens, Nib, Sens}};  // hold, decay, release mod sources
constexpr std::array<Range, 12> kLfo = {{
    {0, 4}, Pct, Pct, Pct, Pct, OnOff,  // shape, rate, amount, fade in, delay, sync
    Nib, Sens, Sens, Nib, Sens, Sens}}; // reserved, wheel amounts, mod source 1, sensitivities
// clang-format on

TEST(ParameterTable, EveryRowHasTheRangeOfItsPlaceInThePatch) {
    // Counts how often each row is checked. The final loop requires exactly one check per row, so
    // block ranges that overlap, or rows that no block or single covers, both fail.
    std::array<int, ParameterCount> checked{};
    // An ASSERT inside this lambda returns only from the lambda, so a row out of range is never
    // counted. The final coverage loop then reports the gap.
    auto expect = [&](int row, Range r) {
        ASSERT_GE(row, 0);
        ASSERT_LT(row, ParameterCount);
        ++checked[static_cast<std::size_t>(row)];
        EXPECT_EQ(ParameterTable[row].Min, r.min) << "row " << row;
        EXPECT_EQ(ParameterTable[row].Max, r.max) << "row " << row;
    };
    // Rows that leave their block's pattern.
    const std::vector<std::pair<int, Range>> irregular = {
        {116, Pct}, {123, Sens}, {187, {0, 14}}, {204, {0, 14}}};
    // A row found in the irregular list takes that range instead of the layout's. For example, row
    // 187 is offset 8 of oscillator 3, and its pitch mod range is 0-14 where the layout has 0-13.
    auto expectBlock = [&](int first, int count, const auto &layout) {
        for (int o = 0; o < count; ++o) {
            const int row = first + o;
            const auto it = std::find_if(irregular.begin(), irregular.end(),
                                         [&](const auto &e) { return e.first == row; });
            expect(row, it != irregular.end() ? it->second : layout[static_cast<std::size_t>(o)]);
        }
    };
    expectBlock(0, 17, kOscillator);
    // Oscillators 2 and 4 use only the first 16 offsets, so they have no hard sync row.
    expectBlock(17, 16, kOscillator);
    expectBlock(179, 17, kOscillator);
    expectBlock(196, 16, kOscillator);
    expectBlock(33, 15, kFilter);
    expectBlock(216, 15, kFilter);
    // Blocks and singles together tile rows 0-273. For example, 0-16 is oscillator 1, 33-47 filter
    // 1, 48-67 the filter 1 envelope, 68-73 singles, and 273 the last single.
    for (int first : {48, 74, 95, 116, 231, 253})
        expectBlock(first, 20, kEnvelope);
    expectBlock(136, 12, kLfo);
    expectBlock(148, 12, kLfo);
    const std::vector<std::pair<int, Range>> single = {
        // pan 1, patch volume 1
        {68, Sens},
        {69, Nib},
        {70, Sens},
        {71, Sens},
        {72, Pct},
        {73, Nib},
        // amplitude and auxiliary envelope 1 close with a reserved row
        {94, Nib},
        {115, Nib},
        // sample and hold, clock, lag
        {160, Nib},
        {161, Nib},
        {162, Nib},
        {163, Pct},
        {164, Nib},
        {165, Sens},
        {166, Pct},
        {167, Nib},
        {168, Sens},
        // program type, crossfade, portamento, solo, bend range
        {169, {0, 4}},
        {170, Full},
        {171, Nib},
        {172, Sens},
        {173, OnOff},
        {174, Pct},
        {175, Nib},
        {176, Sens},
        {177, OnOff},
        {178, {0, 23}},
        // pan 2, patch volume 2, legato
        {212, Sens},
        {213, Nib},
        {214, Sens},
        {215, Sens},
        {251, Pct},
        {252, Nib},
        {273, {0, 2}}};
    for (const auto &[row, r] : single)
        expect(row, r);
    // Every row of the table must have been checked exactly once.
    for (int row = 0; row < ParameterCount; ++row)
        EXPECT_EQ(checked[static_cast<std::size_t>(row)], 1) << "row " << row;
}

// Applies each pair in list order to the result of the earlier ones, so "Osc1" is replaced before
// "Osc 1" is looked for. The search resumes after the inserted text, so a replacement that
// contains its own pattern is not replaced again. An empty replacement deletes the text: "Filter 1
// ADSR Delay" becomes "Delay".
std::string Replace(std::string s, const std::vector<std::pair<std::string, std::string>> &subs) {
    for (const auto &[from, to] : subs)
        for (std::size_t at = s.find(from); at != std::string::npos;
             at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    return s;
}

// A mistyped name in one copy of a block shows as a difference from the first copy.
TEST(ParameterTable, RepeatedBlocksCarryTheSameNames) {
    // Row `first + o` must read like row `source + o` after the substitutions, for `count` rows.
    struct Copy {
        int source;
        int first;
        int count;
        std::vector<std::pair<std::string, std::string>> subs;
    };
    // For example, row 74 must carry row 48's name, and its description without the "Filter 1 ADSR
    // " prefix. Row 231 keeps the prefix but with "Filter 2 ".
    const std::vector<Copy> copies = {
        {0, 17, 16, {{"Osc1", "Osc2"}, {"Osc 1", "Osc 2"}, {"DCA1", "DCA2"}, {"DCA 1", "DCA 2"}}},
        {0,
         179,
         17,
         {{"Osc1", "Osc3"},
          {"Osc 1", "Osc 3"},
          {"DCA1", "DCA3"},
          {"DCA 1", "DCA 3"},
          {"HardSync1", "HardSync2"}}},
        {0, 196, 16, {{"Osc1", "Osc4"}, {"Osc 1", "Osc 4"}, {"DCA1", "DCA4"}, {"DCA 1", "DCA 4"}}},
        {33,
         216,
         15,
         {{"Fil1", "Fil2"}, {"Filter 1", "Filter 2"}, {"Res1", "Res2"}, {"Res 1", "Res 2"}}},
        {48, 74, 20, {{"Filter 1 ADSR ", ""}}},
        {48, 95, 20, {{"Filter 1 ADSR ", ""}}},
        {48, 116, 20, {{"Filter 1 ADSR ", ""}}},
        {48, 231, 20, {{"Filter 1 ", "Filter 2 "}}},
        {48, 253, 20, {{"Filter 1 ADSR ", ""}}},
        {136, 148, 12, {{"LFO1", "LFO2"}, {"LFO 1", "LFO 2"}, {"L1", "L2"}}},
        {68, 212, 4, {{"Pan1", "Pan2"}, {"Pan 1", "Pan 2"}}},
    };
    // The module's own texts break the pattern here; the editor shows them as they are.
    const std::vector<int> irregular = {123, 128, 208};
    for (const Copy &c : copies) {
        for (int o = 0; o < c.count; ++o) {
            const int row = c.first + o;
            // Rows in the irregular list are skipped entirely, both their names and their
            // descriptions.
            if (std::find(irregular.begin(), irregular.end(), row) != irregular.end())
                continue;
            // The source row is the same offset in the block that is copied, for example row 9 for
            // row 26 of oscillator 2.
            const TParameterRec &src = ParameterTable[c.source + o];
            EXPECT_EQ(ParameterTable[row].Name, Replace(src.Name, c.subs)) << "row " << row;
            EXPECT_EQ(ParameterTable[row].Description, Replace(src.Description, c.subs))
                << "row " << row;
        }
    }
}

TEST(ParameterTable, SampleRowsReadAsDocumented) {
    struct Case {
        int row;
        const char *name;
        const char *description;
    };
    // Names and descriptions are compared character for character, so every spelling here must
    // match the table exactly.
    const Case cases[] = {
        {0, "Osc1Wave", "Osc 1 waveshape"},
        {6, "Osc1SModSens", "Osc 1 Sensitivity to start Mod, Source"},
        {8, "Osc1ModRng", "Osc 1 Pich Mod Range for Mod Source 1 & 2"},
        {10, "Osc1Mod1Sens", "Osc 1 Sensivity to Mod Source 1"},
        {16, "HardSync1", "Sync On / Off"},
        {33, "Fil1Cutoff", "Programmed Filter cutoff frequency"},
        {42, "Fil1Type", "Filter 1 Type"},
        {44, "KsBreakPt", "Keyboard Break Point"},
        {48, "ADSRDelay", "Filter 1 ADSR Delay"},
        {66, "ADSRReleasMod", "Release Mod Source"},
        {67, "ADSRRelModSens", "Sensitivity to Release Mod source"},
        {68, "Pan1", "Left/Right Pan"},
        {72, "Volume1", "Patch Volume 1"},
        {74, "ADSRDelay", "Delay"},
        {123, "ADSRKbdLvl", "Keyboard Level"},
        {128, "ADSRAttMod_", "Attack Mod Source"},
        {136, "LFO1Shape", "LFO 1 waveshape"},
        {143, "L1AmtWhlSens", "Amount of mod controlled by Mod Wheel"},
        {145, "L1Mods", "LFO 1 Mod Source 1"},
        {160, "Input1", "Input 1 Source"},
        {163, "CLK", "Clock Rate"},
        {166, "LagTime", "Amount of Time before Clock mod begins"},
        {169, "ProgType", "Synth Program Type"},
        {170, "XFadeXSPivot", "Crossfade CrossSwitch Pivot Point"},
        {172, "XFadeRegion", "Crossfade Region (width)"},
        {174, "PortTime", "Portamento glide time between notes"},
        {177, "SoloMode", "Solo Mode"},
        {178, "BendRange", "Bend Range"},
        {179, "Osc3Wave", "Osc 3 waveshape"},
        {195, "HardSync2", "Sync On / Off"},
        {208, "DCA4Level", "Programmed DCA 2 Volume"},
        {225, "Fil2Type", "Filter 2 Type"},
        {231, "ADSRDelay", "Filter 2 ADSR Delay"},
        {251, "Volume2", "Patch Volume 2"},
        {272, "ADSRRelModSens", "Sensitivity to Release Mod source"},
        {273, "LegatoInit", "Legato Status upon recall"},
    };
    for (const Case &c : cases) {
        EXPECT_STREQ(ParameterTable[c.row].Name, c.name) << "row " << c.row;
        EXPECT_STREQ(ParameterTable[c.row].Description, c.description) << "row " << c.row;
    }
}

TEST(ParameterTable, ReservedRowsAreExactlyTheTwentyTwoListed) {
    // The reserved rows in ascending order, matching the order in which the loop below collects
    // them.
    const std::vector<int> reserved = {3,   7,   20,  24,  47,  55,  73,  81,  94,  102, 115,
                                       142, 154, 162, 182, 186, 199, 203, 230, 238, 252, 260};
    std::vector<int> found;
    for (int row = 0; row < ParameterCount; ++row) {
        const TParameterRec &r = ParameterTable[row];
        // IsReservedRow must agree with the table's name on every row, not only on the listed
        // ones.
        EXPECT_EQ(IsReservedRow(row), std::string(r.Name) == "Reserved") << "row " << row;
        if (std::string(r.Name) == "Reserved") {
            found.push_back(row);
            EXPECT_STREQ(r.Description, "Reserved for future use") << "row " << row;
            EXPECT_EQ(r.Min, 0);
            EXPECT_EQ(r.Max, 15);
        } else {
            // The reserved description is used on no other row.
            EXPECT_STRNE(r.Description, "Reserved for future use") << "row " << row;
        }
    }
    EXPECT_EQ(found, reserved);
}

TEST(ModSource2Table, RowsPairWithTheMainRowOfTheSameDestination) {
    const char *names[ModSource2Count] = {
        "Osc1ModS2", "Osc2ModS2", "DCA1ModS2", "DCA2ModS2", "Fil1ModS2", "Pan1ModS2", "L1ModS2",
        "L2ModS2",   "Osc3ModS2", "Osc4ModS2", "DCA3ModS2", "DCA4ModS2", "Fil2ModS2", "Pan2ModS2"};
    // For each Mod Source 2 row, the main-table row of its Mod Source 1. For example, row 9 is
    // offset 9 of oscillator 1, row 26 is the same offset in oscillator 2, and 145 is offset 9 of
    // LFO 1.
    const int partners[ModSource2Count] = {9,   26,  13,  30,  35,  69,  145,
                                           157, 188, 205, 192, 209, 218, 213};
    for (int r = 0; r < ModSource2Count; ++r) {
        const TParameterRec &rec = ModSource2Table[r];
        EXPECT_STREQ(rec.Name, names[r]);
        EXPECT_EQ(rec.Min, 16);
        EXPECT_EQ(rec.Max, 31);
        // Mod Source 2 rows are numbered from 330, after a gap above the 274 main rows.
        EXPECT_EQ(ModSource2ParameterNumber(r), 330 + r);
        ASSERT_EQ(ModSource2PartnerRow(r), partners[r]);
        EXPECT_EQ(ModSource2RowOfPartner(partners[r]), r);

        // "L1ModS2" belongs to "L1Mods", "Osc 1 Mod Source 2" to "Osc 1 Mod Source 1".
        const TParameterRec &partner = ParameterTable[partners[r]];
        // The name pairing drops the last character and ignores case. "L1ModS2" becomes "l1mods",
        // which matches "L1Mods".
        std::string own = rec.Name, theirs = partner.Name;
        own.pop_back();
        for (auto *s : {&own, &theirs})
            std::transform(s->begin(), s->end(), s->begin(),
                           [](unsigned char ch) { return std::tolower(ch); });
        EXPECT_EQ(own, theirs) << "row " << r;
        std::string description = rec.Description;
        // The description differs only in its final digit, 2 against the partner's 1.
        ASSERT_EQ(description.back(), '2');
        description.back() = '1';
        EXPECT_EQ(description, partner.Description) << "row " << r;
    }
    EXPECT_EQ(ModSource2PartnerRow(-1), -1);
    // Index 14 is one past the fourteen rows. Row 10 has no Mod Source 2 partner.
    EXPECT_EQ(ModSource2PartnerRow(14), -1);
    EXPECT_EQ(ModSource2RowOfPartner(10), -1);
}

TEST(ParameterNumbers, NameRowsOfBothTablesAndNothingBetween) {
    // Numbers 0-273 point into the main table and 330-343 into the Mod Source 2 table. Anything
    // else, including the gap 274-329, gives null.
    EXPECT_EQ(ParameterByNumber(0), &ParameterTable[0]);
    EXPECT_EQ(ParameterByNumber(273), &ParameterTable[273]);
    EXPECT_EQ(ParameterByNumber(330), &ModSource2Table[0]);
    EXPECT_EQ(ParameterByNumber(343), &ModSource2Table[13]);
    for (int n : {-1, 274, 300, 329, 344, 65535})
        EXPECT_EQ(ParameterByNumber(n), nullptr) << n;
    EXPECT_TRUE(IsParameterNumber(335));
    EXPECT_FALSE(IsParameterNumber(274));
    // For a main-table row, the parameter number is the row itself.
    EXPECT_EQ(ParameterNumber(169), 169);
}

TEST(NibbleDecoding, PairsGiveSignedValuesAndIgnoreUpperBits) {
    struct Case {
        uint8_t hi, lo;
        int value;
    };
    // Only the low nibble of each byte counts, and together they form a signed byte. 0E 08 gives
    // 0xE8, which is 232 - 256 = -24. 1A 05 gives 0xA5 = -91, and F7 FF gives 0x7F = 127.
    const Case cases[] = {
        {0x00, 0x00, 0},   {0x00, 0x0F, 15},  {0x06, 0x03, 99}, {0x07, 0x0F, 127},
        {0x0E, 0x08, -24}, {0x09, 0x0D, -99}, {0x0F, 0x0F, -1}, {0x08, 0x00, -128},
        {0x1A, 0x05, -91}, {0xF7, 0xFF, 127}, {0x70, 0x31, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NibblePairToShortint(c.hi, c.lo), c.value)
            << std::hex << int(c.hi) << " " << int(c.lo);
    }
}

TEST(NibbleDecoding, TextReadsTheSecondAndFourthCharacter) {
    // Only characters 2 and 4 are read. "FAF5" uses A and 5, giving 0xA5 = -91. "0e0d" gives 0xED
    // = -19, so lowercase hex is accepted.
    EXPECT_EQ(NibbleStrToShortint("0E08"), -24);
    EXPECT_EQ(NibbleStrToShortint("0603"), 99);
    EXPECT_EQ(NibbleStrToShortint("0e0d"), -19);
    EXPECT_EQ(NibbleStrToShortint("FAF5"), -91);
    EXPECT_EQ(NibbleStrToShortint("0F0F"), -1);
    // Wrong lengths and non-hex characters in the read positions give nullopt from the Try form
    // and 0 from the plain form.
    for (const char *bad : {"", "0E0", "0E080", "0G08", "0E0 ", "0-08"}) {
        EXPECT_EQ(TryNibbleStrToShortint(bad), std::nullopt) << '"' << bad << '"';
        EXPECT_EQ(NibbleStrToShortint(bad), 0) << '"' << bad << '"';
    }
}

// A 670-byte single-patch dump with every parameter byte set, so that a read of the wrong
// offset shows.
class DumpTest : public ::testing::Test {
  protected:
    // The dump is framed by F0 and F7. Bytes 9-556 hold their offset mod 16, so each pair differs
    // from its neighbours, and the name area from 557 is filled with 0x7F.
    std::vector<uint8_t> dump = MakeDump();

    static std::vector<uint8_t> MakeDump() {
        std::vector<uint8_t> d(670, 0x00);
        d[0] = 0xF0;
        d[669] = 0xF7;
        for (std::size_t at = 9; at <= 556; ++at)
            d[at] = static_cast<uint8_t>(at % 16);
        for (std::size_t at = 557; at < 669; ++at)
            d[at] = 0x7F;
        return d;
    }
    // Writes a row's high byte at its offset and its low byte right after.
    void Put(int row, uint8_t hi, uint8_t lo) {
        dump[DumpOffset(row)] = hi;
        dump[DumpOffset(row) + 1] = lo;
    }
};

TEST_F(DumpTest, ParametersSitInNibblePairsFromOffsetNine) {
    // Rows take two bytes each from offset 9, so row 273 starts at 9 + 546 = 555 and ends at 556.
    EXPECT_EQ(DumpOffset(0), 9u);
    EXPECT_EQ(DumpOffset(273) + 1, 556u);
    Put(0, 0x07, 0x0B);
    // The upper nibble of 0x1E is ignored, so this still reads as 0xE8 = -24.
    Put(1, 0x1E, 0x08);
    Put(273, 0x00, 0x02);
    dump[557] = 0x0F; // first byte of the name area: not part of row 273
    EXPECT_EQ(ParameterValue(dump, 0), 123);
    EXPECT_EQ(ParameterValue(dump, 1), -24);
    EXPECT_EQ(ParameterValue(dump, 273), 2);
    dump[556] = 0x01;
    EXPECT_EQ(ParameterValue(dump, 273), 1);
}

// Rows outside the table, and rows whose pair runs past the end of the dump, read as 0.
TEST_F(DumpTest, MissingBytesReadAsZero) {
    EXPECT_EQ(ParameterValue(dump, -1), 0);
    EXPECT_EQ(ParameterValue(dump, 274), 0);
    std::vector<uint8_t> shortDump(dump.begin(), dump.begin() + 556); // row 273 lacks its low byte
    // Row 272 ends at offset 554, which is inside the 556 bytes.
    EXPECT_TRUE(HasParameter(shortDump, 272));
    EXPECT_FALSE(HasParameter(shortDump, 273));
    EXPECT_EQ(ParameterValue(shortDump, 273), 0);
    EXPECT_EQ(ParameterValue({}, 0), 0);
}

TEST_F(DumpTest, WrittenValuesReadBackAndTouchOnlyTheirPair) {
    const std::vector<uint8_t> before = dump;
    // Every signed byte value round-trips, and each stored byte keeps a zero upper nibble.
    for (int v = -128; v <= 127; ++v) {
        ASSERT_TRUE(SetParameterValue(dump, 100, static_cast<int8_t>(v)));
        EXPECT_EQ(ParameterValue(dump, 100), v);
        EXPECT_EQ(dump[DumpOffset(100)] & 0xF0, 0);
        EXPECT_EQ(dump[DumpOffset(100) + 1] & 0xF0, 0);
    }
    // Writing touches only the row's own pair.
    for (std::size_t at = 0; at < dump.size(); ++at) {
        if (at != DumpOffset(100) && at != DumpOffset(100) + 1) {
            EXPECT_EQ(dump[at], before[at]) << at;
        }
    }
    // Writes past the end of a dump, or to a row outside the table, are refused and leave the
    // bytes unchanged.
    std::vector<uint8_t> shortDump(100, 0);
    EXPECT_FALSE(SetParameterValue(shortDump, 273, 1));
    EXPECT_EQ(shortDump, std::vector<uint8_t>(100, 0));
    EXPECT_FALSE(SetParameterValue(dump, 274, 1));
}

TEST_F(DumpTest, RowNineCarriesBothModSourcesOfOscillatorOne) {
    struct Case {
        uint8_t hi, lo;
        int source1, source2;
    };
    // C5 is -59 as a value: the second source comes from the byte's high nibble (12 + 16),
    // not from shifting the signed value.
    const Case cases[] = {{0x05, 0x0C, 12, 21},
                          {0x0C, 0x05, 5, 28},
                          {0x00, 0x00, 0, 16},
                          {0x0F, 0x0F, 15, 31},
                          {0x35, 0x4C, 12, 21}};
    for (const Case &c : cases) {
        Put(9, c.hi, c.lo);
        EXPECT_EQ(ControlValueFromDump(dump, 9), c.source1);
        EXPECT_EQ(ModSource2ValueFromDump(dump), c.source2);
    }
    // -59 is 0xC5: its low nibble gives 5 and its high nibble 12 + 16 = 28.
    EXPECT_EQ(ModSource1OfValue(-59), 5);
    EXPECT_EQ(ModSource2OfValue(-59), 28);
}

TEST_F(DumpTest, ModSourceTwoWritesIntoTheHighNibbleOfRowNine) {
    Put(9, 0x05, 0x0C);
    // 28 is stored as 28 - 16 = 12 in the high nibble, giving 0C 0C. The byte 0xCC reads as the
    // whole value -52, while Mod Source 1 stays 12.
    ASSERT_TRUE(SetModSource2InDump(dump, 28));
    EXPECT_EQ(ControlValueFromDump(dump, 9), 12);
    EXPECT_EQ(ModSource2ValueFromDump(dump), 28);
    EXPECT_EQ(ParameterValue(dump, 9), static_cast<int8_t>(0xCC));
    const std::vector<uint8_t> before = dump;
    // Only 16-31 are accepted, and a refused write leaves the dump as it was.
    EXPECT_FALSE(SetModSource2InDump(dump, 15));
    EXPECT_FALSE(SetModSource2InDump(dump, 32));
    EXPECT_EQ(dump, before);
    std::vector<uint8_t> shortDump(20, 0);
    EXPECT_FALSE(SetModSource2InDump(shortDump, 20));
    // With row 9 beyond a 20-byte dump, the read gives 16, the bottom of the range.
    EXPECT_EQ(ModSource2ValueFromDump(shortDump), 16);
}

TEST_F(DumpTest, ModSourceRowsReadOnlyTheirLowNibble) {
    // These 17 rows keep only the low nibble. Row 9 also reads its low nibble through
    // ControlValueFromDump, although IsLowNibbleRow is false for it.
    const std::vector<int> lowNibble = {5,   13,  22,  26,  30,  35,  69,  145, 157,
                                        184, 188, 192, 201, 205, 209, 213, 218};
    for (int row = 0; row < ParameterCount; ++row) {
        const bool expected = std::find(lowNibble.begin(), lowNibble.end(), row) != lowNibble.end();
        EXPECT_EQ(IsLowNibbleRow(row), expected) << "row " << row;
        Put(row, 0x03, 0x0A); // 0x3A = 58
        // Pair 03 0A is 0x3A = 58. A low-nibble row sees only the A, which is 10.
        EXPECT_EQ(ControlValueFromDump(dump, row), expected || row == 9 ? 10 : 58) << "row " << row;
    }
    // Rows read whole keep their sign: 0F 0F is -1.
    Put(0, 0x0F, 0x0F);
    EXPECT_EQ(ControlValueFromDump(dump, 0), -1);
}

TEST_F(DumpTest, SliderValuesReadAndWriteAsTheSlidersDo) {
    struct Case {
        int number;
        uint8_t hi, lo;    // the pair of the row holding the value (row 9 for 330)
        int device, shown; // what the slider shows
        int written;       // a new slider value
        uint8_t newHi, newLo;
    };
    // Worked cases. Row 1 with 0E 08 shows -24, and writing 24 stores 0x18 as 01 08. Row 13 with
    // 03 0A shows 10, and writing 4 stores 03 04 with the high nibble kept. Number 330 with 05 0C
    // shows 21, and writing 30 stores 30 - 16 = 14 as 0E, leaving 0C.
    const Case cases[] = {
        {1, 0x0E, 0x08, 0, -24, 24, 0x01, 0x08},  // a whole signed byte
        {0, 0x06, 0x04, 1, 77, 5, 0x00, 0x05},    // 100 on a Bass II waveshape shows 77
        {0, 0x06, 0x04, 0, 100, 5, 0x00, 0x05},   // the Synth keeps it
        {13, 0x03, 0x0A, 0, 10, 4, 0x03, 0x04},   // low nibble only; the high one stays
        {9, 0x05, 0x0C, 0, 12, 3, 0x05, 0x03},    // Mod Source 1 leaves Mod Source 2 alone
        {330, 0x05, 0x0C, 0, 21, 30, 0x0E, 0x0C}, // Mod Source 2 leaves Mod Source 1 alone
        {273, 0x07, 0x0F, 0, 2, 1, 0x00, 0x01},   // 127 in a 0-2 row shows 2
    };
    for (const Case &c : cases) {
        // Mod Source 2 (number 330) has no pair of its own and lives in row 9.
        const int row = c.number == 330 ? 9 : c.number;
        Put(row, c.hi, c.lo);
        EXPECT_EQ(SliderValueInDump(dump, c.number, c.device), c.shown) << "parameter " << c.number;
        const std::vector<uint8_t> before = dump;
        ASSERT_TRUE(SetSliderValueInDump(dump, c.number, c.written)) << "parameter " << c.number;
        EXPECT_EQ(dump[DumpOffset(row)], c.newHi) << "parameter " << c.number;
        EXPECT_EQ(dump[DumpOffset(row) + 1], c.newLo) << "parameter " << c.number;
        // The read-back uses device 0, so the waveshape limit of device 1 does not apply to the
        // written value.
        EXPECT_EQ(SliderValueInDump(dump, c.number, 0), c.written) << "parameter " << c.number;
        for (std::size_t at = 0; at < dump.size(); ++at) {
            if (at != DumpOffset(row) && at != DumpOffset(row) + 1) {
                ASSERT_EQ(dump[at], before[at]) << "parameter " << c.number << " offset " << at;
            }
        }
    }
}

TEST_F(DumpTest, SliderValuesWithoutAPlaceOrOutOfRangeAreRefused) {
    const std::vector<uint8_t> before = dump;
    // Number 331 is Mod Source 2 of row 26. Only 330 has a place in the dump, so its read gives
    // nullopt.
    EXPECT_EQ(SliderValueInDump(dump, 331, 0), std::nullopt); // Mod Source 2 of row 26: no byte
    EXPECT_EQ(SliderValueInDump(dump, 300, 0), std::nullopt);
    EXPECT_FALSE(SetSliderValueInDump(dump, 331, 20));
    EXPECT_FALSE(SetSliderValueInDump(dump, 300, 0));
    // Writes are refused outside the row's range: 25 exceeds row 1's ±24, 16 exceeds a nibble, and
    // 15 is below Mod Source 2's 16.
    EXPECT_FALSE(SetSliderValueInDump(dump, 1, 25));
    EXPECT_FALSE(SetSliderValueInDump(dump, 13, 16));
    EXPECT_FALSE(SetSliderValueInDump(dump, 330, 15));
    EXPECT_EQ(dump, before);
    std::vector<uint8_t> shortDump(20, 0);
    EXPECT_EQ(SliderValueInDump(shortDump, 273, 0), std::nullopt);
    EXPECT_EQ(SliderValueInDump(shortDump, 330, 0), std::nullopt);
    EXPECT_FALSE(SetSliderValueInDump(shortDump, 273, 1));
    EXPECT_EQ(shortDump, std::vector<uint8_t>(20, 0));
}

TEST(Ranges, DecodedValuesClampToTheRowAndDevice) {
    struct Case {
        int number, value, device, shown;
    };
    // The value is clamped to the row's range. A 0-1 switch turns -1 into 0, and row 273 turns
    // -128 into 0 and 127 into 2. Row 17 caps 124 at 123. On device 1, the waveshape rows cap at
    // 77. Mod Source 2 numbers clamp to 16-31. Number 300, which names no parameter, is returned
    // unchanged.
    const Case cases[] = {
        {16, -1, 0, 0},    // a switch decoded from 0F 0F
        {273, -128, 0, 0}, // 08 00 in a row without negative values
        {273, 127, 0, 2},  {1, -99, 0, -24}, {2, -99, 0, -99},   {2, 100, 0, 99},
        {0, 100, 0, 100},  {0, 100, 1, 77},  {17, 124, 0, 123},  {179, 90, 1, 77},
        {196, 77, 1, 77},  {1, 24, 1, 24},   {0, 100, 7, 100},   {330, 5, 0, 16},
        {343, 40, 1, 31},  {335, 21, 0, 21}, {300, 500, 0, 500}, // no parameter: left alone
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClampToParameter(c.number, c.value, c.device), c.shown)
            << "parameter " << c.number << " value " << c.value << " device " << c.device;
    // ClampToRow takes a row rather than a parameter number, and applies the same device limit.
    EXPECT_EQ(ClampToRow(0, 100, 1), 77);
}

TEST(Ranges, OnlyTheWaveshapeRowsDependOnTheDevice) {
    // Only rows 0, 17, 179 and 196 get the lower maximum of 77 on device 1. Every other row, and
    // every row on device 0, uses the table's Max.
    for (int row = 0; row < ParameterCount; ++row) {
        const bool wave = row == 0 || row == 17 || row == 179 || row == 196;
        EXPECT_EQ(IsWaveshapeRow(row), wave) << "row " << row;
        EXPECT_EQ(RowMax(row, 0), ParameterTable[row].Max) << "row " << row;
        EXPECT_EQ(RowMax(row, 1), wave ? 77 : ParameterTable[row].Max) << "row " << row;
    }
    EXPECT_EQ(RowMax(0, 0), 123);
    // A row outside the table has maximum 0.
    EXPECT_EQ(RowMax(274, 0), 0);
}

} // namespace
} // namespace tw
