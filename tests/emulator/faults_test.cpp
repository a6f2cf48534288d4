// The virtual module's misbehaviours on request: each spoils only what it names, and what the
// module holds stays truthful for the tests that look at it afterwards.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "emulator/virtualmodule.h"
#include "params/parameters.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a whole SysEx message for model byte 0x09 on channel 0: the seven-byte head, the command,
// then F7. For example, {0x01, 0x05} gives ten bytes.
Bytes SynthMessage(std::initializer_list<uint8_t> command) {
    Bytes m(7 + command.size() + 1);
    const uint8_t head[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x00};
    std::copy(std::begin(head), std::end(head), m.begin());
    std::copy(command.begin(), command.end(), m.begin() + 7);
    m.back() = 0xF7;
    return m;
}

// Default options except for the fault.
VirtualModuleOptions WithFault(ModuleFault fault) {
    VirtualModuleOptions o;
    o.fault = fault;
    return o;
}

// Each fault's name maps back to the same fault. An unknown name such as "Wrong-Family" is refused
// and leaves the out-parameter as it was.
TEST(ModuleFaults, NamesGoBothWays) {
    for (ModuleFault f : {ModuleFault::None, ModuleFault::WrongFamily, ModuleFault::ShortDump,
                          ModuleFault::LateAnswer, ModuleFault::ForgetfulPreset}) {
        ModuleFault back = ModuleFault::None;
        ASSERT_TRUE(ModuleFaultByName(ModuleFaultName(f), back)) << ModuleFaultName(f);
        EXPECT_EQ(back, f);
    }
    ModuleFault untouched = ModuleFault::ShortDump;
    EXPECT_FALSE(ModuleFaultByName("Wrong-Family", untouched));
    EXPECT_EQ(untouched, ModuleFault::ShortDump);
}

// A patch request and an edit-buffer request each get one dump. WrongFamily sends a full-size dump
// with kWrongModelByte at byte 5, and ShortDump sends kShortDumpSize bytes ending in F7.
TEST(ModuleFaults, SpoilTheDumpsSentButNotThePresetsHeld) {
    VirtualModule wrong(WithFault(ModuleFault::WrongFamily), nullptr);
    VirtualModule shortDumps(WithFault(ModuleFault::ShortDump), nullptr);
    for (const Bytes &request : {SynthMessage({0x01, 0x05}), SynthMessage({0x10})}) {
        const auto a = wrong.Process(request);
        ASSERT_EQ(a.size(), 1u);
        EXPECT_EQ(a[0].size(), kModuleDumpSize);
        EXPECT_EQ(a[0][5], kWrongModelByte);
        const auto b = shortDumps.Process(request);
        ASSERT_EQ(b.size(), 1u);
        EXPECT_EQ(b[0].size(), kShortDumpSize);
        EXPECT_EQ(b[0].back(), 0xF7);
        // The ten-byte request asks for patch 5; the shorter one asks for the edit buffer.
        const Bytes held =
            request.size() == 10 ? shortDumps.PatchDump(5) : shortDumps.EditBufferDump();
        // The short dump is the held dump's first kShortDumpSize-1 bytes, then F7.
        EXPECT_EQ(Bytes(b[0].begin(), b[0].end() - 1),
                  Bytes(held.begin(), held.begin() + kShortDumpSize - 1));
    }
    // The all-RAM request spoils each of its 64 dumps the same way.
    const auto bank = wrong.Process(SynthMessage({0x01, 0x7F}));
    ASSERT_EQ(bank.size(), 64u);
    for (const Bytes &d : bank)
        EXPECT_EQ(d[5], kWrongModelByte);
    // The presets held stay as generated, and at full size.
    EXPECT_EQ(wrong.PatchDump(5), GeneratedPatch(0, 5));
    EXPECT_EQ(shortDumps.PatchDump(5).size(), kModuleDumpSize);
}

TEST(ModuleFaults, AForgetfulPresetKeepsNeitherADumpNorAStore) {
    VirtualModule forgetful(WithFault(ModuleFault::ForgetfulPreset), nullptr);
    VirtualModule normal({}, nullptr);
    Bytes dump = GeneratedPatch(0, 40);
    // Byte 8 names the RAM preset the dump is written into, here 7.
    dump[8] = 7;
    for (VirtualModule *m : {&forgetful, &normal}) {
        m->Process(dump);
        // Select preset 9, edit one parameter, store.
        m->Process({0xB0, 0x00, 0x00});
        m->Process({0xB0, 0x20, 0x00});
        // Bank select 0/0 and program change 9 select preset 9.
        m->Process({0xC0, 0x09});
        // Parameter change of row 2 to 5, split as the helper in the module tests splits it,
        // followed by a store.
        m->Process(SynthMessage({0x08, 0x00, 0x02, 0x00, 0x05}));
        m->Process(SynthMessage({0x07, 0x00}));
    }
    EXPECT_EQ(forgetful.PatchDump(7), GeneratedPatch(0, 7));
    EXPECT_EQ(forgetful.PatchDump(9), GeneratedPatch(0, 9));
    // The edit itself still reaches the edit buffer.
    EXPECT_EQ(ParameterValue(forgetful.EditBufferDump(), 2), 5);
    // The same messages change both presets of a module without the fault.
    const Bytes written = normal.PatchDump(7);
    // The sound bytes after the header equal the dump that was sent.
    EXPECT_EQ(Bytes(written.begin() + 9, written.end()), Bytes(dump.begin() + 9, dump.end()));
    EXPECT_EQ(ParameterValue(normal.PatchDump(9), 2), 5);
}

// A late answer passes the module's own clock on before it goes out; no pause is made.
TEST(ModuleFaults, ALateAnswerIsLateByTheModulesClock) {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> events;
    auto note = [&](const std::string &e) {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(e);
        changed.notify_all();
    };
    VirtualModuleOptions o = WithFault(ModuleFault::LateAnswer);
    o.lateBy = std::chrono::milliseconds(2500);
    // passTime records the wait instead of sleeping, so the test does not pause.
    o.passTime = [&](std::chrono::milliseconds d) { note("wait " + std::to_string(d.count())); };
    // Each answer is recorded by its byte 8, the patch number.
    VirtualModule module(o, [&](const Bytes &m) { note("sent " + std::to_string(m[8])); });
    const Bytes bank = SynthMessage({0x01, 0x7F});
    module.Receive(bank.data(), bank.size());
    const Bytes single = SynthMessage({0x01, 0x03});
    module.Receive(single.data(), single.size());
    module.WaitIdle();
    std::unique_lock<std::mutex> guard(lock);
    // 67 events: one wait, the 64 bank dumps, one wait, then the single dump. The whole bank is
    // delayed once, not each dump.
    changed.wait(guard, [&] { return events.size() == 67; });
    EXPECT_EQ(events[0], "wait 2500");
    EXPECT_EQ(events[1], "sent 0");
    EXPECT_EQ(events[64], "sent 63");
    EXPECT_EQ(events[65], "wait 2500");
    EXPECT_EQ(events[66], "sent 3");
}

} // namespace
} // namespace tw
