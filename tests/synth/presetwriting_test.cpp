/*
 * Tests SendPatchToPreset and CopyRomPatchToRam against a TSysExMemory(64). SendPatchToPreset is
 * checked for three things: copying a stored dump into another slot with byte 8 set to the target,
 * sending that copy once through its callback, and refusing a missing, short or out-of-range
 * request without sending or storing anything. CopyRomPatchToRam runs against FakeHost. The fake
 * logs every command per port and fills the requested slot when a port has a reply. It also sums
 * pauses and waits, so the expected cable and storing times can be checked. CableTimeMs fixes the
 * rounding that those pause sums rely on.
 */
#include "synth/presetwriting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "synth/patchname.h"
#include "synth/sysex.h"

namespace tw {
namespace {

// Builds a dump of DumpSize bytes: fixed header bytes, the patch number in byte 8, `fill` after
// it, zeros over the name area and 0xF7 last, so different fills give dumps the tests can tell
// apart.
std::vector<uint8_t> Dump(uint8_t patch, uint8_t fill) {
    std::vector<uint8_t> d(DumpSize, fill);
    d[0] = 0xF0;
    d[1] = 0x00;
    d[2] = 0x00;
    d[3] = 0x1B;
    d[4] = 0x02;
    d[5] = 0x09;
    d[6] = 0x00;
    d[7] = 0x00;
    d[8] = patch;
    // No name, in either name place.
    std::fill(d.begin() + OldNameOffset, d.end() - 1, 0);
    d.back() = 0xF7;
    return d;
}

TEST(SendPatchToPreset, CopiesIntoTheTargetWithItsNumber) {
    TSysExMemory store(64);
    store.FillSlot(5, Dump(5, 0x03));
    store.FillSlot(12, Dump(12, 0x09));
    std::vector<std::vector<uint8_t>> sent;
    ASSERT_EQ(
        SendPatchToPreset(store, 5, 12, [&](const std::vector<uint8_t> &d) { sent.push_back(d); }),
        PRESETWRITE_OK);

    // The expected message is the source dump with only byte 8 changed from 5 to 12. The same
    // bytes must reach slot 12, while source slot 5 must stay as filled.
    std::vector<uint8_t> expected = Dump(5, 0x03);
    expected[8] = 12;
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], expected);
    EXPECT_EQ(store.Slot(12), expected);
    EXPECT_EQ(store.Slot(5), Dump(5, 0x03));
}

TEST(SendPatchToPreset, OwnPresetKeepsItsSlotEvenWhenByte8NamesAnotherPatch) {
    TSysExMemory store(64);
    // A single patch is stored into the current slot whatever its byte 8 says.
    store.FillSlot(5, Dump(9, 0x03));
    std::vector<uint8_t> sent;
    ASSERT_EQ(SendPatchToPreset(store, 5, 5, [&](const std::vector<uint8_t> &d) { sent = d; }),
              PRESETWRITE_OK);
    // The sent copy carries the target 5 in byte 8, yet the slot keeps its stored 9: with source
    // and target the same, the stored dump is not rewritten.
    EXPECT_EQ(sent[8], 5);
    EXPECT_EQ(store.Slot(5), Dump(9, 0x03));
}

TEST(SendPatchToPreset, RefusesWithoutAWholeDumpAndChangesNothing) {
    struct Case {
        std::vector<uint8_t> source;
        uint16_t target;
        int result;
    };
    // One byte short of DumpSize counts as no patch, just like an empty slot.
    std::vector<uint8_t> shortDump = Dump(5, 1);
    shortDump.pop_back();
    // Target 64 in a TSysExMemory(64) gives PRESETWRITE_BAD_TARGET even with a whole source dump.
    const std::vector<Case> cases = {
        {{}, 12, PRESETWRITE_NO_PATCH},
        {shortDump, 12, PRESETWRITE_NO_PATCH},
        {Dump(5, 1), 64, PRESETWRITE_BAD_TARGET},
    };
    // Each case gets a fresh store and must make no send and leave both slots as they were filled.
    for (const Case &c : cases) {
        TSysExMemory store(64);
        store.FillSlot(5, c.source);
        store.FillSlot(12, Dump(12, 7));
        int sends = 0;
        EXPECT_EQ(
            SendPatchToPreset(store, 5, c.target, [&](const std::vector<uint8_t> &) { ++sends; }),
            c.result);
        EXPECT_EQ(sends, 0);
        EXPECT_EQ(store.Slot(5), c.source);
        EXPECT_EQ(store.Slot(12), Dump(12, 7));
    }
}

// The window and the modules behind each port, as the ROM copy sees them. A port listed in
// `replies` answers the dump request of its run with that message, which the wait for the
// reply stores into the requested preset's slot, as the window's receipt step does.
class FakeHost : public TRomCopyHost {
  public:
    // Holds the store by reference, so the store must outlive the host; replies are written into
    // it directly.
    explicit FakeHost(TSysExMemory &store) : store_(store) {}

    void SendBankAndProgramChange(int port, int patch) override {
        Log(port, "select " + std::to_string(patch));
    }
    void SendParameterChange(int port, uint16_t p, int8_t v) override {
        Log(port, "parameter " + std::to_string(p) + "=" + std::to_string(v));
    }
    void SendStoreEditBuffer(int port) override { Log(port, "store"); }
    // Remembers port and patch so that only the next WaitForReply can answer this request.
    void RequestSinglePatch(int port, uint8_t patch) override {
        Log(port, "request " + std::to_string(patch));
        pendingPort_ = port;
        requested_ = patch;
    }
    void SendDump(int port, const std::vector<uint8_t> &dump) override {
        Log(port, "dump " + std::to_string(dump[8]));
        sentDumps.push_back(dump);
    }
    void SetCurrentPatch(uint8_t patch) override { current = patch; }
    bool SysExReceived() const override { return received_; }
    void ClearSysExReceived() override { received_ = false; }
    void ShowCopiedPatch(uint8_t patch, const std::string &name) override {
        shown.push_back(std::to_string(patch) + " - " + name);
    }
    void ShowCurrentPatchInControls() override { shownInControls.push_back(current); }
    void ClearPatchEdited() override { ++patchEditedCleared; }
    void SelectProgramBefore(int port) override { Log(port, "back to the program before"); }
    void Pause(int ms) override { pausedMs += ms; }
    void Wait(int ms) override { waitedMs += ms; }
    // Counts the wait, then answers at most once per request, since the pending port is cleared
    // before the lookup. A port missing from `replies` leaves the received flag and the store
    // untouched. A reply is stored into the requested patch's slot whatever its own byte 8 says.
    void WaitForReply(int ms) override {
        waitedMs += ms;
        if (!pendingPort_)
            return;
        auto reply = replies.find(*pendingPort_);
        pendingPort_.reset();
        if (reply == replies.end())
            return;
        received_ = true;
        store_.FillSlot(requested_, reply->second);
    }

    // Keyed by port; a port not in the map stays silent.
    std::map<int, std::vector<uint8_t>> replies;
    // Each command as "port: what" in call order, so tests can compare whole runs.
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> sentDumps;
    std::vector<std::string> shown;
    std::vector<int> shownInControls;
    int patchEditedCleared = 0;
    int current = 0;
    int pausedMs = 0;
    int waitedMs = 0;

  private:
    void Log(int port, const std::string &what) {
        calls.push_back(std::to_string(port) + ": " + what);
    }
    TSysExMemory &store_;
    std::optional<int> pendingPort_;
    uint8_t requested_ = 0;
    // Set by an answered wait and kept until ClearSysExReceived.
    bool received_ = false;
};

// Commands each port gets when ROM patch 100 is copied into preset 7, up to the dump request:
// select 100, a parameter change, select 7, store, then request 7.
const std::vector<std::string> kOnePortRun(int port) {
    const std::string p = std::to_string(port) + ": ";
    return {p + "select 100", p + "parameter 3=0", p + "select 7", p + "store", p + "request 7"};
}

TEST(CopyRomPatchToRam, NamesTheReplyAndSendsItBack) {
    TSysExMemory store(64);
    FakeHost host(store);
    host.replies[1] = Dump(3, 0x05); // a module that answers with a stale patch number
    ASSERT_TRUE(CopyRomPatchToRam(host, store, {1}, {100, 7, "Fat Brass"}));

    std::vector<std::string> expected = kOnePortRun(1);
    expected.push_back("1: dump 7");
    EXPECT_EQ(host.calls, expected);
    std::string name;
    ASSERT_EQ(store.GetPatchName(7, name), PATCHNAME_OK);
    EXPECT_EQ(name, "Fat Brass");
    // The stale 3 in byte 8 of the reply has become 7 in the stored, named dump that is sent back.
    EXPECT_EQ(store.Slot(7)[8], 7);
    ASSERT_EQ(host.sentDumps.size(), 1u);
    EXPECT_EQ(host.sentDumps[0], store.Slot(7));
    EXPECT_EQ(host.shown, std::vector<std::string>{"7 - Fat Brass"});
    EXPECT_EQ(host.shownInControls, std::vector<int>{7});
    EXPECT_EQ(host.current, 7);
    EXPECT_EQ(host.patchEditedCleared, 1);
    // Pauses for the module's storing only: after the store command, and after the named dump
    // has crossed the cable (670 bytes, 214.4 ms).
    EXPECT_EQ(host.pausedMs, kModuleStoreMs + 215 + kModuleStoreMs);
    // One reply wait per port run, and here there is one port.
    EXPECT_EQ(host.waitedMs, kRomCopyReplyWaitMs);
}

// At 31250 bits a second and 10 bits a byte, 670 bytes take 6700 / 31250 s = 214.4 ms, rounded up
// to 215. One byte takes 0.32 ms and rounds up to 1, and 3125 bytes are exactly 1000 ms.
TEST(CableTime, RoundsUpTo31250BitsASecond) {
    EXPECT_EQ(CableTimeMs(0), 0);
    EXPECT_EQ(CableTimeMs(1), 1);
    EXPECT_EQ(CableTimeMs(670), 215); // 214.4 ms
    EXPECT_EQ(CableTimeMs(3125), 1000);
    // AfterDumpSentMs adds the module's store time to the cable time of the dump.
    EXPECT_EQ(AfterDumpSentMs(670), 215 + kModuleStoreMs);
}

// Port 0 has no reply, so its run ends with going back to its earlier program and gets no dump.
// Port 2 then runs in full and alone receives the named dump.
TEST(CopyRomPatchToRam, EachPortGetsOnlyItsOwnRun) {
    TSysExMemory store(64);
    FakeHost host(store);
    host.replies[2] = Dump(7, 0x05);
    ASSERT_TRUE(CopyRomPatchToRam(host, store, {0, 2}, {100, 7, "Fat Brass"}));

    std::vector<std::string> expected = kOnePortRun(0);
    expected.push_back("0: back to the program before"); // nothing answered there
    for (const std::string &c : kOnePortRun(2))
        expected.push_back(c);
    expected.push_back("2: dump 7");
    EXPECT_EQ(host.calls, expected);
}

TEST(CopyRomPatchToRam, WithoutAUsableReplyTheEarlierSlotComesBack) {
    // Cut to 300 bytes: it reaches the slot through the fake's wait but is too short to be named.
    std::vector<uint8_t> halfDump = Dump(7, 0x05);
    halfDump.resize(300);
    struct Case {
        const char *what;
        std::optional<std::vector<uint8_t>> reply;
        std::vector<uint8_t> before;
    };
    const std::vector<Case> cases = {
        {"no reply, earlier dump", std::nullopt, Dump(7, 0x0A)},
        {"no reply, empty slot", std::nullopt, {}},
        {"reply cannot be named, earlier dump", halfDump, Dump(7, 0x0A)},
        {"reply cannot be named, empty slot", halfDump, {}},
    };
    // When a reply is set, the fake has already written the half dump into slot 7. Matching
    // `before` therefore shows that CopyRomPatchToRam restores the earlier contents, even an empty
    // slot.
    for (const Case &c : cases) {
        TSysExMemory store(64);
        store.FillSlot(7, c.before);
        FakeHost host(store);
        if (c.reply)
            host.replies[0] = *c.reply;
        EXPECT_FALSE(CopyRomPatchToRam(host, store, {0}, {100, 7, "Fat Brass"})) << c.what;
        EXPECT_EQ(store.Slot(7), c.before) << c.what;
        // No dump is sent back, and the module leaves the target preset.
        std::vector<std::string> expected = kOnePortRun(0);
        expected.push_back("0: back to the program before");
        EXPECT_EQ(host.calls, expected) << c.what;
        EXPECT_TRUE(host.shown.empty()) << c.what;
        // On failure no name is shown and the edited flag is left alone.
        EXPECT_EQ(host.patchEditedCleared, 0) << c.what;
    }
}

TEST(CopyRomPatchToRam, ASecondPortThatFailsKeepsTheFirstPortsCopy) {
    TSysExMemory store(64);
    FakeHost host(store);
    host.replies[0] = Dump(7, 0x05);
    // Port 0 answers and fills slot 7 while port 1 stays silent; the result is still true and the
    // name stays.
    ASSERT_TRUE(CopyRomPatchToRam(host, store, {0, 1}, {100, 7, "Fat Brass"}));
    std::string name;
    ASSERT_EQ(store.GetPatchName(7, name), PATCHNAME_OK);
    EXPECT_EQ(name, "Fat Brass");
    // Only the module that gave nothing goes back to its program.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "1: back to the program before"), 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "0: back to the program before"), 0);
}

// With no port, false comes back before any command is sent, and the slot keeps its dump.
TEST(CopyRomPatchToRam, NoOpenPortSendsNothing) {
    TSysExMemory store(64);
    store.FillSlot(7, Dump(7, 1));
    FakeHost host(store);
    EXPECT_FALSE(CopyRomPatchToRam(host, store, {}, {100, 7, "Fat Brass"}));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(store.Slot(7), Dump(7, 1));
}

} // namespace
} // namespace tw
