/*
 * Tests TSysExMemory, a store with a fixed count of slots that each hold one patch dump as a byte
 * vector, empty while nothing is loaded. A slot is filled at a given index, or at the index named
 * by byte 8 of the dump, and in either case the whole vector is replaced. Access beyond the count
 * throws, while the fill, clear and query calls report failure instead.
 */
#include "synth/sysexmemory.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "synth/sysex.h"
#include "synthfixtures.h"

namespace tw {
namespace {

using testing::MakeDump;

TEST(PatchStore, NewStoreHasEmptySlots) {
    TSysExMemory store(64);
    EXPECT_EQ(store.PatchCount(), 64);
    for (uint16_t i = 0; i < 64; ++i) {
        EXPECT_TRUE(store.Slot(i).empty()) << i;
        EXPECT_FALSE(store.HasDump(i)) << i;
    }
    // Slot throws at an index equal to the count, while HasDump just answers false.
    EXPECT_THROW(store.Slot(64), std::out_of_range);
    EXPECT_FALSE(store.HasDump(64));
}

TEST(PatchStore, ClearAllEmptiesEverySlotAndKeepsThem) {
    TSysExMemory store(64);
    store.Slot(0) = MakeDump(0x09, 0);
    store.Slot(63) = MakeDump(0x09, 63);
    // ClearAll returns 0 and keeps every slot, and the zero capacity shows that each slot's
    // storage was released, not only emptied.
    EXPECT_EQ(store.ClearAll(), 0);
    EXPECT_EQ(store.PatchCount(), 64);
    EXPECT_EQ(store.Slot(0).size(), 0u);
    EXPECT_EQ(store.Slot(0).capacity(), 0u);
    EXPECT_EQ(store.Slot(63).size(), 0u);
    std::string name;
    // A name query on an empty slot returns -2.
    EXPECT_EQ(store.GetPatchName(0, name), -2);
    // The slots can be filled again.
    EXPECT_TRUE(store.FillSlot(0, MakeDump(0x09, 0)));
    EXPECT_TRUE(store.HasDump(0));
}

TEST(PatchStore, DownloadOfAllPatchesUsesTheDumpsOwnNumber) {
    TSysExMemory store(64);
    // The slot gets a stale dump lengthened to 700 bytes, so the equality below proves that the
    // vector was replaced whole.
    store.Slot(5) = MakeDump(0x09, 1); // stale content is replaced whole
    store.Slot(5).resize(700, 0x11);
    const auto dump = MakeDump(0x09, 5);
    EXPECT_EQ(store.FillSlotByPatchNumber(dump), 5);
    EXPECT_EQ(store.Slot(5), dump);

    // Byte 8 beyond the store, or no byte 8 at all: no slot, nothing changed.
    EXPECT_EQ(store.FillSlotByPatchNumber(MakeDump(0x09, 64)), -1);
    EXPECT_EQ(store.FillSlotByPatchNumber({0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00, 0x00}), -1);
    for (uint16_t i = 0; i < 64; ++i)
        EXPECT_EQ(store.Slot(i).empty(), i != 5) << i;
}

TEST(PatchStore, SingleTransferLandsInTheRequestedSlot) {
    TSysExMemory store(64);
    const auto dump = MakeDump(0x09, 9); // the module answered with another number
    EXPECT_TRUE(store.FillSlot(3, dump));
    // FillSlot stores at the index it is given and keeps byte 8 as it was, here 9.
    EXPECT_EQ(store.Slot(3), dump); // byte 8 is not consulted nor changed
    EXPECT_TRUE(store.Slot(9).empty());
    EXPECT_FALSE(store.FillSlot(64, dump));
}

TEST(PatchStore, PatchSentToAnotherPresetGetsTheTargetNumber) {
    TSysExMemory store(64);
    store.Slot(2) = MakeDump(0x0E, 2);
    ASSERT_EQ(store.SetPatchName(2, "Slap"), 0);
    const auto source = store.Slot(2);

    // The third argument rewrites byte 8 of the stored dump to the target number. The name set on
    // slot 2 reads back from slot 40, so it travels with the dump bytes.
    ASSERT_TRUE(store.FillSlot(40, store.Slot(2), uint8_t{40}));
    auto expected = source;
    expected[8] = 40;
    EXPECT_EQ(store.Slot(40), expected);
    EXPECT_EQ(store.Slot(2), source);
    std::string name;
    EXPECT_EQ(store.GetPatchName(40, name), 0);
    EXPECT_EQ(name, "Slap");
}

TEST(PatchStore, ClearSlotEmptiesOneSlot) {
    TSysExMemory store(4);
    store.Slot(1) = MakeDump();
    store.Slot(2) = MakeDump();
    EXPECT_TRUE(store.ClearSlot(1));
    EXPECT_TRUE(store.Slot(1).empty());
    EXPECT_TRUE(store.HasDump(2));
    // ClearSlot refuses an index equal to the count of 4 and returns false.
    EXPECT_FALSE(store.ClearSlot(4));
}

} // namespace
} // namespace tw
