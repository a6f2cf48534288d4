#include "synth/transferprogress.h"

#include <gtest/gtest.h>

#include "synth/sysexmemory.h"
#include "synthfixtures.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

class Progress : public ::testing::Test {
  protected:
    std::chrono::steady_clock::time_point now_{std::chrono::seconds(1000)};
    TTransferProgress::Clock clock_ = [this] { return now_; };
};

TEST_F(Progress, BeforeTheFirstDumpEachTakesACableDumpTime) {
    TTransferProgress p(64, clock_);
    EXPECT_EQ(p.PatchText(), "Patch 1 of 64");
    EXPECT_EQ(p.TimeLeft(), milliseconds(13721)); // 64 x 214.4 ms
    EXPECT_EQ(p.TimeLeftText(), "about 14 s left");
    now_ += 1000ms;
    EXPECT_EQ(p.TimeLeft(), milliseconds(12721));
}

TEST_F(Progress, TheRateOfTheDumpsSoFarGivesTheTimeLeft) {
    TTransferProgress p(64, clock_);
    for (int i = 0; i < 8; ++i) {
        now_ += 250ms; // slower than a cable: an interface that takes its time
        p.DumpReceived();
    }
    EXPECT_EQ(p.Received(), 8);
    EXPECT_EQ(p.PatchText(), "Patch 9 of 64");
    EXPECT_EQ(p.TimeLeft(), milliseconds(56 * 250));
    // Between two dumps the time left runs down.
    now_ += 100ms;
    EXPECT_EQ(p.TimeLeft(), milliseconds(56 * 250 - 100));
    EXPECT_EQ(p.TimeLeftText(), "about 14 s left");
    // A module that has stopped: the estimate runs out, it does not go below zero.
    now_ += 60s;
    EXPECT_EQ(p.TimeLeft(), milliseconds(0));
    EXPECT_EQ(p.TimeLeftText(), "less than 1 s left");
}

TEST_F(Progress, EndsAtTheLastDump) {
    TTransferProgress p(3, clock_);
    for (int i = 0; i < 5; ++i) {
        now_ += 200ms;
        p.DumpReceived();
    }
    EXPECT_TRUE(p.Finished());
    EXPECT_EQ(p.Received(), 3);
    EXPECT_EQ(p.PatchText(), "Patch 3 of 3");
    EXPECT_EQ(p.TimeLeft(), milliseconds(0));
    EXPECT_EQ(p.TimeLeftText(), "");
    TTransferProgress none(0, clock_);
    EXPECT_TRUE(none.Finished());
    EXPECT_EQ(none.PatchText(), "Patch 0 of 0");
}

// A transfer of patches names the patch stored last, as the patch tree highlights it.
TEST_F(Progress, APatchTransferNamesThePatchStoredLast) {
    TTransferProgress p(64, clock_, TProgressKind::Patches);
    EXPECT_EQ(p.PatchText(), "0 of 64 patches");
    EXPECT_EQ(p.LastPatch(), -1);
    for (int n = 0; n < 7; ++n) {
        now_ += 214ms;
        p.PatchStored(n);
    }
    EXPECT_EQ(p.Received(), 7);
    EXPECT_EQ(p.LastPatch(), 6);
    EXPECT_EQ(p.PatchText(), "Patch 6 loaded");
    EXPECT_EQ(p.TimeLeft(), milliseconds(57 * 214));
    // The missing patches of a bank, out of order.
    TTransferProgress missing(3, clock_, TProgressKind::Patches);
    missing.PatchStored(20);
    EXPECT_EQ(missing.PatchText(), "Patch 20 loaded");
    missing.PatchStored(5);
    missing.PatchStored(41);
    missing.PatchStored(42); // one more than was missing: the count stops at the total
    EXPECT_EQ(missing.PatchText(), "Patch 42 loaded");
    EXPECT_EQ(missing.Received(), 3);
    EXPECT_TRUE(missing.Finished());
}

// The wait for a module that is still sending ends after a whole second without a message,
// however long it has sent, or at the cap.
TEST(SilenceWaitTest, EndsAfterTheSilenceOrAtTheCap) {
    TSilenceWait wait(1000, 5000);
    for (int i = 0; i < 30; ++i) { // a message every 200 ms for 6 s
        wait.Waited(100);
        wait.Waited(100);
        if (wait.Done())
            break;
        wait.Heard();
    }
    EXPECT_TRUE(wait.Done()) << "the cap";
    EXPECT_EQ(wait.WaitedMs(), 5000);

    TSilenceWait quiet(1000, 14720);
    quiet.Waited(300);
    quiet.Heard();
    EXPECT_EQ(quiet.NextSliceMs(10), 10);
    quiet.Waited(995);
    EXPECT_FALSE(quiet.Done());
    EXPECT_EQ(quiet.NextSliceMs(10), 5) << "never beyond the end of the silence";
    quiet.Waited(5);
    EXPECT_TRUE(quiet.Done());
    EXPECT_EQ(quiet.WaitedMs(), 1300);
    quiet.Waited(-5);
    EXPECT_EQ(quiet.WaitedMs(), 1300);
}

TEST(MissingPatchesTest, TheSlotsWithoutAWholeDump) {
    TSysExMemory store(64);
    for (uint16_t i = 0; i < 64; ++i)
        if (i != 5 && i != 63)
            store.FillSlot(i, testing::MakeDump(0x09, static_cast<uint8_t>(i)));
    store.FillSlot(20, testing::Bytes("F0 00 00 1B 02 09 00 00 14 F7"));
    EXPECT_EQ(MissingPatches(store), (std::vector<uint8_t>{5, 20, 63}));
    store.ClearAll();
    EXPECT_EQ(MissingPatches(store).size(), 64u);
    EXPECT_EQ(MissingPatchStopText(20, 2),
              "Patch 20 did not come from the module; 2 patches are still missing");
    EXPECT_EQ(MissingPatchStopText(63, 1),
              "Patch 63 did not come from the module; 1 patch is still missing");
}

TEST(MissingPatchesTest, AreGivenAsRanges) {
    EXPECT_EQ(PatchRangesText({}), "");
    EXPECT_EQ(PatchRangesText({5}), "5");
    EXPECT_EQ(PatchRangesText({41, 42, 43, 63}), "41-43, 63");
    EXPECT_EQ(PatchRangesText({8, 9}), "8-9");
    std::vector<uint8_t> missing = {3, 7};
    for (uint8_t n = 41; n < 64; ++n)
        missing.push_back(n);
    EXPECT_EQ(PatchRangesText(missing), "3, 7, 41-63");

    TSysExMemory store(64);
    EXPECT_EQ(DownloadMissingText(store), "0 of 64 patches received; missing: 0-63");
    for (uint16_t i = 0; i < 41; ++i)
        store.FillSlot(i, testing::MakeDump(0x09, static_cast<uint8_t>(i)));
    EXPECT_EQ(DownloadMissingText(store), "41 of 64 patches received; missing: 41-63");
    store.ClearSlot(3);
    store.ClearSlot(7);
    EXPECT_EQ(DownloadMissingText(store), "39 of 64 patches received; missing: 3, 7, 41-63");
    for (uint16_t i = 0; i < 64; ++i)
        store.FillSlot(i, testing::MakeDump(0x09, static_cast<uint8_t>(i)));
    EXPECT_EQ(DownloadMissingText(store), "64 of 64 patches received");
}

} // namespace
} // namespace tw
