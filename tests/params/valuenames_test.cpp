/*
 * Checks the name lists that value labels and hints read. For each list it checks the length, the
 * first and last entries, that no entry inside is empty and that lookups just outside return an
 * empty string. It also covers wave and ROM names that depend on the device, UTF-8 quotation marks
 * in ROM names, and shared hint texts landing on the right rows. AllLists drives the generic check
 * through a std::function, which turns each device-bound lookup into a one-argument lookup.
 */
#include "params/valuenames.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tw {
namespace {

// Device indices. The tests treat -1 as no device and 2 as a device without lists.
constexpr int kSynth = 0;
constexpr int kBass2 = 1;

// count is what the code reports, while expectedCount is the length the test demands. The ends and
// the gap checks use expectedCount, so a wrong count does not move the range being checked.
struct ListCase {
    const char *list;
    int count;
    int expectedCount;
    // The lambdas declare a const std::string & return type. Returning a string by value through
    // this std::function type would hand back a reference to a temporary.
    std::function<const std::string &(int)> name;
    int firstIndex;
    std::string first;
    std::string last;
};

// ROM lists are indexed by patch number from 64, so their 192 names end at 64 + 192 - 1 = 255.
std::vector<ListCase> AllLists() {
    return {
        {"Synth waves", WaveNameCount(kSynth), 124,
         [](int i) -> const std::string & { return WaveName(kSynth, i); }, 0, "Sine", "Zap"},
        {"Bass II waves", WaveNameCount(kBass2), 78,
         [](int i) -> const std::string & { return WaveName(kBass2, i); }, 0, "Spctr1", "PBass2"},
        {"pitch-mod ranges", PitchModRangeCount(), 14, PitchModRangeName, 0, "Off", "2 octaves"},
        {"mod sources", ModSourceCount(), 16, ModSourceName, 0, "Off",
         "MIDI Expression Controller (#11)"},
        {"filter types", FilterTypeCount(), 4, FilterTypeName, 0, "Low Pass 2 pole", "High Pass"},
        {"LFO shapes", LfoShapeCount(), 5, LfoShapeName, 0, "Triangle", "Random"},
        {"program types", ProgramTypeCount(), 5, ProgramTypeName, 0,
         "Oscillator pair 1 (uses osc 1 and 2)", "Oscillator pair 1 & 2 crossfade"},
        {"parameter hints", ParameterHintCount(), 274, ParameterHint, 0,
         "Select the Waveform or Tone to be used for Oscillator 1", "Legato Status upon recall"},
        {"Mod Source 2 hints", ModSource2HintCount(), 14, ModSource2Hint, 0,
         "Select modulation source 2 for the Pitch Modulation of Osc 1",
         "Select modulation source 2 for Pan Modulation"},
        {"Synth ROM names", RomPatchNameCount(kSynth), 192,
         [](int p) -> const std::string & { return RomPatchName(kSynth, p); }, 64, "Polyana",
         "Falling Down"},
        {"Bass II ROM names", RomPatchNameCount(kBass2), 192,
         [](int p) -> const std::string & { return RomPatchName(kBass2, p); }, 64, "AcBass1",
         "OK, so it\u2018s not a bass..."},
    };
}

// Length, ends and gaps of every list: a name dropped or merged while typing shifts the last
// entry or leaves an empty one.
TEST(ValueNames, EveryListHasItsLengthEndsAndNoEmptyEntry) {
    for (const ListCase &c : AllLists()) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(c.count, c.expectedCount);
        // For the Synth waves this is 0 + 124 - 1 = 123, and for the ROM lists 255.
        const int last = c.firstIndex + c.expectedCount - 1;
        EXPECT_EQ(c.name(c.firstIndex), c.first);
        EXPECT_EQ(c.name(last), c.last);
        for (int i = c.firstIndex; i <= last; ++i)
            EXPECT_FALSE(c.name(i).empty()) << "entry " << i;
        // For lists starting at 0 this repeats the -1 check, while for ROM lists it tests patch
        // 63.
        EXPECT_EQ(c.name(c.firstIndex - 1), "");
        EXPECT_EQ(c.name(last + 1), "");
        EXPECT_EQ(c.name(-1), "");
    }
}

// Names are not unique: Bass II waves 56 and 57 share a name, so no lookup may assume one name per
// index.
TEST(ValueNames, WaveNamesDependOnTheDevice) {
    EXPECT_EQ(WaveName(kSynth, 123), "Zap");
    EXPECT_EQ(WaveName(kBass2, 77), "PBass2");
    EXPECT_EQ(WaveName(kSynth, 5), "Saw");
    EXPECT_EQ(WaveName(kBass2, 5), "PICKBS");
    // The Bass II names two waves alike.
    EXPECT_EQ(WaveName(kBass2, 56), "pwm3");
    EXPECT_EQ(WaveName(kBass2, 57), "pwm3");
    EXPECT_EQ(WaveName(kBass2, 58), "pwm4");
    // Entries in the middle of a line of the listing.
    EXPECT_EQ(WaveName(kSynth, 24), "Saw Overdrive1");
    EXPECT_EQ(WaveName(kSynth, 101), "Power Fifth");
    EXPECT_EQ(WaveName(kBass2, 13), "FM-1");
    // No device chosen, or a device without a list.
    EXPECT_EQ(WaveNameCount(-1), 0);
    EXPECT_EQ(WaveNameCount(2), 0);
    EXPECT_EQ(WaveName(-1, 0), "");
    EXPECT_EQ(WaveName(2, 0), "");
}

TEST(ValueNames, SmallListsNameTheirValues) {
    EXPECT_EQ(PitchModRangeName(1), "1 semitone");
    EXPECT_EQ(PitchModRangeName(11), "11 semitones");
    EXPECT_EQ(PitchModRangeName(12), "1 octave");
    EXPECT_EQ(ModSourceName(11), "Sample and Hold Output 1");
    EXPECT_EQ(ModSourceName(14), "MIDI Breath Controller (#2)");
    // A Mod Source 2 value of 31 names source 31 - 16.
    EXPECT_EQ(ModSourceName(31 - 16), "MIDI Expression Controller (#11)");
    EXPECT_EQ(ModSourceName(16), "");
    EXPECT_EQ(FilterTypeName(2), "Band Pass");
    EXPECT_EQ(LfoShapeName(2), "Ramp");
    EXPECT_EQ(ProgramTypeName(1), "Oscillator pair 2 (uses osc 3 and 4)");
    EXPECT_EQ(ProgramTypeName(3), "Oscillator pair 1 & 2 cross switch");
}

// Patches 134 and 154 share a name, so names cannot be used to find a patch number.
TEST(ValueNames, RomNamesAreIndexedByPatchNumber) {
    EXPECT_EQ(RomPatchName(kSynth, 64), "Polyana");
    EXPECT_EQ(RomPatchName(kBass2, 64), "AcBass1");
    EXPECT_EQ(RomPatchName(kSynth, 255), "Falling Down");
    EXPECT_EQ(RomPatchName(kBass2, 255), "OK, so it\u2018s not a bass...");
    EXPECT_EQ(RomPatchName(kSynth, 134), "Harp On It");
    EXPECT_EQ(RomPatchName(kSynth, 154), "Harp On It");
    EXPECT_EQ(RomPatchName(kSynth, 155), "Risen");
    EXPECT_EQ(RomPatchName(kSynth, 185), "Sweep'n Shake");
    EXPECT_EQ(RomPatchName(kBass2, 76), "Don\u2018t Frett");
    EXPECT_EQ(RomPatchName(kBass2, 166), "Pulse N\u2018Short");
    EXPECT_EQ(RomPatchName(kBass2, 233), "50% Bass");
}

// The expected bytes are spelled out so the check fails if the name is stored in any encoding
// other than UTF-8.
TEST(ValueNames, RomNamesKeepTheLeftQuotationMarkAsUtf8) {
    EXPECT_EQ(RomPatchName(kBass2, 255), "OK, so it\xE2\x80\x98s not a bass...");
    EXPECT_EQ(RomPatchName(kBass2, 122), "60\xE2\x80\x98s Bass");
}

// Patches 0 to 63 and 256 upward have no ROM names on either device.
TEST(ValueNames, RomNamesOutsideTheRomPatchesAreEmpty) {
    for (int device : {kSynth, kBass2}) {
        SCOPED_TRACE(device);
        for (int patch : {-1, 0, 63, 256, 1000})
            EXPECT_EQ(RomPatchName(device, patch), "") << patch;
    }
    EXPECT_EQ(RomPatchName(2, 64), "");
    EXPECT_EQ(RomPatchName(-1, 100), "");
    EXPECT_EQ(RomPatchNameCount(2), 0);
}

// The two LFO sync rows are 12 apart, as the LFO shape rows 136 and 148 are, and share a text with
// a carriage return inside it.
TEST(ValueNames, HintsOfTheLfoSyncRowsBreakTheLineAfterAlways) {
    const std::string text = "Turn the sync ON or OFF. When the sync is turned ON the LFO will "
                             "always\rrestart at the same point on the LFO wave when a key is "
                             "pressed";
    EXPECT_EQ(ParameterHint(141), text);
    EXPECT_EQ(ParameterHint(153), text);
}

// The hint listing groups rows that share a text; these check that the groups landed on the
// right rows.
TEST(ValueNames, ParameterHintsLandOnTheirRows) {
    // The hint "X" marks reserved rows. Rows 3 and 182 in this list are the ones the section tests
    // keep out of pairs.
    std::set<int> reserved;
    for (int row = 0; row < ParameterHintCount(); ++row)
        if (ParameterHint(row) == "X")
            reserved.insert(row);
    EXPECT_THAT(reserved, ::testing::ElementsAre(3, 7, 20, 24, 47, 55, 73, 81, 94, 102, 115, 142,
                                                 154, 162, 182, 186, 199, 203, 230, 238, 252, 260));

    // Shared texts repeat every 17 rows within an oscillator pair and 179 rows across pairs, for
    // example 1, 18, 180 and 197.
    for (int row : {1, 18, 180, 197})
        EXPECT_EQ(ParameterHint(row), "Adjust the Master Tuning in semitone steps") << row;
    for (int row : {4, 21, 183, 200})
        EXPECT_EQ(ParameterHint(row),
                  "Select one of the 128 \"time points\" where the Wave shall be started from")
            << row;
    EXPECT_EQ(ParameterHint(33), "Set the initial Cutoff Frequency.  Lower values give a more "
                                 "dull sound, higher values give a brighter sound");
    EXPECT_EQ(ParameterHint(125), "Select how much the mod source affects the envelope amount");
    EXPECT_EQ(ParameterHint(124), "Select modulation source");
    EXPECT_EQ(ParameterHint(174), "Set the \"glide\" time between notes");
    EXPECT_EQ(ParameterHint(188), "Select modulation source XXX for the Pitch Modulation of Osc 1");
    EXPECT_EQ(ParameterHint(272), "Select how much the mod source affects the envelope amount");

    // Mod Source 2 hints are indexed 0 to 13, one per Mod Source 2 row, and two neighbouring rows
    // may share a text, as 6 and 7 do.
    EXPECT_EQ(ModSource2Hint(4), "Select modulation source 2 to modulate Filter 1");
    EXPECT_EQ(ModSource2Hint(6), ModSource2Hint(7));
    EXPECT_EQ(ModSource2Hint(12), "Select modulation source 2 to modulate Filter 2");
}

} // namespace
} // namespace tw
