/*
 * Tests the patch name codec on a full sysex dump and the name handling of TSysExMemory. A name
 * lives in two-byte cells, high nibble then low nibble of each code, in a fixed area of the dump.
 * Encoding writes at most 39 bytes of UTF-8, cut at a character boundary, and clears the rest of
 * cells 0 to 38. Decoding reads through cell 39, stops at a control code and strips blanks. Dumps
 * of an earlier layout keep the name 13 bytes lower, and the store moves it into place once,
 * either on a read or before a write. It reports empty, short or out-of-range slots with error
 * codes.
 */
#include "synth/patchname.h"

#include <gtest/gtest.h>

#include "synth/sysexmemory.h"
#include "synthfixtures.h"

namespace tw {
namespace {

using testing::Bytes;
using testing::MakeDump;

// Writes raw codes into the name area cells from cell 0, as an earlier program or file might.
void PutCells(std::vector<uint8_t> &dump, std::size_t offset, const std::string &codes) {
    // Each code becomes two bytes, so character k lands at offset + 2k and nothing past the codes
    // is touched.
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const auto c = static_cast<uint8_t>(codes[k]);
        dump[offset + 2 * k] = static_cast<uint8_t>(c >> 4);
        dump[offset + 2 * k + 1] = static_cast<uint8_t>(c & 0x0F);
    }
}

// Copies count bytes starting at from, and the caller keeps from + count within the dump.
std::vector<uint8_t> Range(const std::vector<uint8_t> &d, std::size_t from, std::size_t count) {
    return {d.begin() + static_cast<std::ptrdiff_t>(from),
            d.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

TEST(PatchNameCodec, TestNameGoldenCells) {
    auto dump = MakeDump();
    // Cell 39 sits at bytes 667 and 668, just past cells 0 to 38 (589 + 2 * 39 = 667).
    dump[667] = 0x04; // cell 39 must survive a write
    dump[668] = 0x05;
    auto expected = dump;
    const auto cells = Bytes("06 01 07 0A 04 01 05 0A 0C 03 0A 04 0C 03 0B 06 0C 03 0B 0C");
    // The name is 10 bytes of UTF-8, so it fills 10 cells or 20 bytes from 589, and the remaining
    // cells up to byte 667 must be zero.
    std::copy(cells.begin(), cells.end(), expected.begin() + 589);
    std::fill(expected.begin() + 589 + 20, expected.begin() + 667, 0x00); // 29 empty cells

    ASSERT_TRUE(EncodePatchName(dump, "azAZäöü"));
    EXPECT_EQ(dump, expected); // nothing outside cells 0-38 changed
    EXPECT_EQ(DecodePatchName(dump), "azAZäöü");
}

TEST(PatchNameCodec, LongNamesAreCutAtACharacterWithin39Bytes) {
    const std::string ascii39(39, 'x');
    std::string umlauts;
    for (int i = 0; i < 20; ++i)
        umlauts += "ö"; // 40 bytes; byte 39 is the first half of the 20th
    // Each case pairs a name with what FitPatchName keeps, which is also what a write and a read
    // give back. The labels count bytes from 1, so byte 39 is the last one that fits.
    const struct {
        const char *what;
        std::string name;
        std::string stored;
    } cases[] = {
        {"45 ASCII bytes keep 39", std::string(39, 'a') + "bcdefg", std::string(39, 'a')},
        {"exactly 39 bytes", ascii39, ascii39},
        {"2-byte char on bytes 38-39 is dropped", std::string(38, 'a') + "ä", std::string(38, 'a')},
        {"3-byte char on bytes 37-39 is dropped", std::string(37, 'a') + "€b",
         std::string(37, 'a')},
        {"3-byte char ending at byte 39 stays", std::string(36, 'a') + "€b",
         std::string(36, 'a') + "€"},
        {"4-byte char on bytes 36-39 is dropped", std::string(36, 'a') + "\xF0\x9F\x8E\xB9",
         std::string(36, 'a')},
        {"20 umlauts keep 19 whole ones", umlauts, umlauts.substr(0, 38)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FitPatchName(c.name), c.stored);
        auto dump = MakeDump();
        ASSERT_TRUE(EncodePatchName(dump, c.name));
        EXPECT_EQ(DecodePatchName(dump), c.stored);
    }
}

TEST(PatchNameCodec, ReadingStopsAtControlCodesAndStripsBlanks) {
    const struct {
        const char *what;
        std::string cells;
        std::string name;
    } cases[] = {
        {"leading and trailing blanks", "  Pad  ", "Pad"},
        {"code 31 in cell 0",
         "\x1F"
         "Abc",
         ""},
        {"blank then end", " ", ""},
        {"code below 32 in the middle ends the name",
         "AB\x01"
         "CD",
         "AB"},
        {"DEL at the end is stripped", "Bass\x7F", "Bass"},
    };
    // The cells are written raw, so these codes reach the decoder without passing through
    // EncodePatchName's cut.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto dump = MakeDump();
        PutCells(dump, NameAreaOffset, c.cells);
        EXPECT_EQ(DecodePatchName(dump), c.name);
    }
}

TEST(PatchNameCodec, ControlCodeInsideANameIsWrittenWhole) {
    auto dump = MakeDump();
    ASSERT_TRUE(EncodePatchName(dump, "AB\x01"
                                      "CD"));
    // The five characters take ten bytes from 589, and the control code is stored like any other;
    // only reading stops at it.
    EXPECT_EQ(Range(dump, 589, 10), Bytes("04 01 04 02 00 01 04 03 04 04"));
    EXPECT_EQ(DecodePatchName(dump), "AB");
}

TEST(PatchNameCodec, ReadingCoversCell39ButNotTheEndByte) {
    auto dump = MakeDump();
    // 39 bytes fill cells 0 to 38 and leave cell 39 zero, which ends the name.
    ASSERT_TRUE(EncodePatchName(dump, std::string(39, 'n')));
    EXPECT_EQ(DecodePatchName(dump), std::string(39, 'n')); // cell 39 is 00 00
    // A code written at 667 is read as a 40th character.
    PutCells(dump, NameAreaOffset + 2 * 39, "Z");
    EXPECT_EQ(DecodePatchName(dump), std::string(39, 'n') + "Z"); // F7 at 669 is not a cell
}

TEST(PatchNameCodec, EmptyNameClearsCells0To38) {
    auto dump = MakeDump();
    ASSERT_TRUE(EncodePatchName(dump, "Brass Stab"));
    ASSERT_TRUE(EncodePatchName(dump, ""));
    // All 78 bytes from 589 to 666 are zero, so the earlier name leaves nothing behind.
    EXPECT_EQ(Range(dump, 589, 78), std::vector<uint8_t>(78, 0));
    EXPECT_EQ(DecodePatchName(dump), "");
}

TEST(PatchNameCodec, CellBytesAboveANibbleCountAs15) {
    // A byte above 0x0F counts as 15 on either side: 0x10 with 0x05 gives 0xF5, and 0x04 with 0x7F
    // gives 0x4F.
    EXPECT_EQ(DecodeNameCell(0x06, 0x01), 0x61);
    EXPECT_EQ(DecodeNameCell(0x10, 0x05), 0xF5);
    EXPECT_EQ(DecodeNameCell(0x04, 0x7F), 0x4F);
    EXPECT_EQ(DecodeNameCell(0xF7, 0xFF), 0xFF);
}

TEST(PatchNameCodec, NeedsAFullDump) {
    // Eight bytes fall far short of the name area, so every call refuses or decodes to empty and
    // leaves the bytes as they were.
    std::vector<uint8_t> small = Bytes("F0 00 00 1B 02 09 00 00");
    const auto before = small;
    EXPECT_FALSE(EncodePatchName(small, "x"));
    EXPECT_FALSE(MoveOldPlaceName(small));
    EXPECT_FALSE(HasOldPlaceName(small));
    EXPECT_EQ(DecodePatchName(small), "");
    EXPECT_EQ(small, before);
}

// A dump of the earlier layout: the name from 576, and distinct bytes up to 655 so that a
// copy that overwrites its own source before reading it shows.
std::vector<uint8_t> OldLayoutDump() {
    auto dump = MakeDump();
    // Since 7 and 16 share no factor, (i * 7) % 16 runs through all sixteen values before
    // repeating, so neighbouring bytes always differ.
    for (std::size_t i = 576; i < 669; ++i)
        dump[i] = static_cast<uint8_t>((i * 7) % 16);
    PutCells(dump, OldNameOffset, "Analog Strings"); // 14 cells, 28 bytes
    dump[576 + 28] = 0;                              // end of name
    dump[576 + 29] = 0;
    return dump;
}

TEST(PatchStoreNames, NameAtTheOlderPlaceIsMovedOnce) {
    TSysExMemory store(64);
    store.Slot(7) = OldLayoutDump();
    const auto original = store.Slot(7);
    ASSERT_EQ(original[576], 0x04);
    ASSERT_EQ(original[577], 0x01);

    std::string name;
    // GetPatchName returns 1 when it moved the name from the older place and 0 when the name was
    // already in place.
    EXPECT_EQ(store.GetPatchName(7, name), 1);
    EXPECT_EQ(name, "Analog Strings");

    const auto &moved = store.Slot(7);
    // The 80 bytes that started at 576 now start at 589, and bytes 576 to 588 are zeroed, while
    // everything before 576 and the end byte at 669 stay as they were.
    EXPECT_EQ(Range(moved, 589, 80), Range(original, 576, 80));
    EXPECT_EQ(Range(moved, 576, 13), std::vector<uint8_t>(13, 0));
    EXPECT_EQ(Range(moved, 0, 576), Range(original, 0, 576));
    EXPECT_EQ(moved[669], 0xF7);

    // The move is for good: the next read finds the name in its place.
    EXPECT_EQ(store.GetPatchName(7, name), 0);
    EXPECT_EQ(name, "Analog Strings");
}

TEST(PatchStoreNames, NewNameOutlivesANameAtTheOlderPlace) {
    TSysExMemory store(64);
    store.Slot(7) = OldLayoutDump();
    auto expected = store.Slot(7);
    // The expected dump is built by the same move followed by the encode, so SetPatchName has to
    // move the name before it writes.
    ASSERT_TRUE(MoveOldPlaceName(expected));
    ASSERT_TRUE(EncodePatchName(expected, "Fat Brass"));

    EXPECT_EQ(store.SetPatchName(7, "Fat Brass"), 0);
    EXPECT_EQ(store.Slot(7), expected);
    std::string name;
    EXPECT_EQ(store.GetPatchName(7, name), 0);
    EXPECT_EQ(name, "Fat Brass");
}

TEST(PatchStoreNames, EmptyOlderPlaceIsLeftAlone) {
    TSysExMemory store(64);
    auto dump = OldLayoutDump();
    // The older place now starts with zero bytes, so there is nothing to move and the slot must
    // come back unchanged.
    dump[576] = 0;
    dump[577] = 0;
    PutCells(dump, NameAreaOffset, "Fretless");
    dump[589 + 16] = 0;
    dump[589 + 17] = 0;
    store.Slot(0) = dump;
    std::string name;
    EXPECT_EQ(store.GetPatchName(0, name), 0);
    EXPECT_EQ(name, "Fretless");
    EXPECT_EQ(store.Slot(0), dump);
}

TEST(PatchStoreNames, SetThenGetAndTheErrorCodes) {
    TSysExMemory store(64);
    store.Slot(3) = MakeDump(0x09, 3);
    // Reading back gives the name without its leading blanks.
    EXPECT_EQ(store.SetPatchName(3, "  Warm Pad"), 0);
    std::string name = "stale";
    EXPECT_EQ(store.GetPatchName(3, name), 0);
    EXPECT_EQ(name, "Warm Pad");

    EXPECT_EQ(store.SetPatchName(3, ""), 0);
    EXPECT_EQ(store.GetPatchName(3, name), 0);
    EXPECT_EQ(name, "");

    // Empty slot, a slot of 8 bytes, an index beyond the store: codes, empty name, no writes.
    store.Slot(4) = Bytes("F0 00 00 1B 02 09 00 00");
    const auto eight = store.Slot(4);
    for (const auto &[index, code] :
         {std::pair<uint16_t, int>{0, -2}, {4, -2}, {64, -1}, {65535, -1}}) {
        SCOPED_TRACE(index);
        name = "stale";
        EXPECT_EQ(store.GetPatchName(index, name), code);
        EXPECT_EQ(name, "");
        EXPECT_EQ(store.SetPatchName(index, "x"), code);
        EXPECT_EQ(store.MovePatchName(index), code);
    }
    EXPECT_EQ(store.Slot(4), eight);
    // Slot 0 was never filled and stays empty after the failed SetPatchName.
    EXPECT_TRUE(store.Slot(0).empty());
}

} // namespace
} // namespace tw
