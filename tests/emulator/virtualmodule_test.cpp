// The virtual module's answers byte for byte, its model of the edit buffer and the presets,
// and the module inside the program on the in-memory ports.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "emulator/virtualmodule.h"
#include "midi/inmemoryservice.h"
#include "midi/mididevices.h"
#include "params/parameters.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;
using Messages = std::vector<Bytes>;

// Builds a SysEx message with the given model and channel bytes. SynthRequest uses model 0x09 on
// channel 0.
Bytes Request(uint8_t model, uint8_t channel, std::initializer_list<uint8_t> command) {
    Bytes m(7 + command.size() + 1);
    const uint8_t head[] = {0xF0, 0x00, 0x00, 0x1B, 0x02, model, channel};
    std::copy(std::begin(head), std::end(head), m.begin());
    std::copy(command.begin(), command.end(), m.begin() + 7);
    m.back() = 0xF7;
    return m;
}
Bytes SynthRequest(std::initializer_list<uint8_t> command) {
    return Request(0x09, 0x00, command);
}

// The parameter number is split into two 7-bit bytes, and the value is taken as signed 8-bit and
// split into two nibbles. For example, number 273 gives 0x02, 0x11, and value -5 becomes 0xFB,
// sent as 0x0F, 0x0B.
Bytes ParameterChange(int number, int value) {
    uint8_t v = static_cast<uint8_t>(static_cast<int8_t>(value));
    return SynthRequest({0x08, static_cast<uint8_t>(number >> 7),
                         static_cast<uint8_t>(number & 0x7F), static_cast<uint8_t>(v >> 4),
                         static_cast<uint8_t>(v & 0x0F)});
}

// The module's model only: messages in, answers out, no thread and no pacing involved.
struct Model {
    explicit Model(VirtualModuleOptions o = {}) : module(o, nullptr) {}
    Messages operator()(const Bytes &m) { return module.Process(m); }
    // Bank LSB is patch/128 and program is patch%128. For example, 200 gives LSB 1 and program 72.
    void SelectProgram(int patch) {
        module.Process({0xB0, 0x00, 0x00});
        module.Process({0xB0, 0x20, static_cast<uint8_t>(patch / 128)});
        module.Process({0xC0, static_cast<uint8_t>(patch % 128)});
    }
    VirtualModule module;
};

TEST(GeneratedPatches, AreFixedWholeDumpsWithEveryParameterInRangeAndNoName) {
    for (int device : {0, 1}) {
        std::set<Bytes> distinct;
        for (int p = 0; p < kModulePatches; ++p) {
            Bytes d = GeneratedPatch(device, p);
            // Each dump is 670 bytes with a fixed head: model 0x09 for device 0 or 0x0E for device
            // 1, channel 0, then the patch number in byte 8.
            ASSERT_EQ(d.size(), 670u);
            EXPECT_EQ(
                Bytes(d.begin(), d.begin() + 9),
                (Bytes{0xF0, 0x00, 0x00, 0x1B, 0x02, static_cast<uint8_t>(device ? 0x0E : 0x09),
                       0x00, 0x00, static_cast<uint8_t>(p)}));
            EXPECT_EQ(d.back(), 0xF7);
            for (int row = 0; row < ParameterCount; ++row) {
                // Every parameter takes two bytes whose high nibbles are clear.
                ASSERT_EQ(d[DumpOffset(row)] & 0xF0, 0) << "row " << row;
                ASSERT_EQ(d[DumpOffset(row) + 1] & 0xF0, 0) << "row " << row;
                int v = ParameterValue(d, row);
                // Each value lies between the table's Min and RowMax for this device.
                ASSERT_GE(v, ParameterTable[static_cast<size_t>(row)].Min)
                    << "device " << device << " patch " << p << " row " << row;
                ASSERT_LE(v, RowMax(row, device))
                    << "device " << device << " patch " << p << " row " << row;
            }
            // The name places (576 on) stay empty: the program reads no name and moves none.
            EXPECT_TRUE(
                std::all_of(d.begin() + 557, d.end() - 1, [](uint8_t b) { return b == 0; }));
            // Only the bytes from 9 on are compared, so the patch number alone cannot make two
            // patches differ.
            distinct.insert(Bytes(d.begin() + 9, d.end()));
        }
        EXPECT_EQ(distinct.size(), static_cast<size_t>(kModulePatches))
            << "every patch sounds different";
        // Generation is fixed: the same call, here for ROM patch 200, gives the same bytes.
        EXPECT_EQ(GeneratedPatch(device, 200), GeneratedPatch(device, 200));
    }
    Bytes synth = GeneratedPatch(0, 100), bass = GeneratedPatch(1, 100);
    EXPECT_NE(Bytes(synth.begin() + 9, synth.end()), Bytes(bass.begin() + 9, bass.end()));
}

TEST(VirtualModuleAnswers, ADumpRequestGetsThatPatchWithItsNumberInByte8) {
    Model bass({.deviceIndex = 1, .channel = 15});
    // Every number, ROM included, is answered with the generated patch, its byte 6 set to the
    // module's channel 15.
    for (int p : {0, 1, 5, 63, 64, 100, 200, 255}) {
        Messages a = bass(Request(0x0E, 0x0F, {0x01, static_cast<uint8_t>(p)}));
        ASSERT_EQ(a.size(), 1u) << p;
        Bytes expected = GeneratedPatch(1, p);
        expected[6] = 0x0F;
        EXPECT_EQ(a[0], expected) << p;
    }
}

TEST(VirtualModuleAnswers, AllRamRequestGetsTheSixtyFourRamDumpsInOrder) {
    Model synth;
    // The all-RAM request 0x7F on channel 0 returns patches 0 to 63 unchanged.
    Messages a = synth(SynthRequest({0x01, 0x7F}));
    ASSERT_EQ(a.size(), 64u);
    for (int p = 0; p < 64; ++p)
        EXPECT_EQ(a[static_cast<size_t>(p)], GeneratedPatch(0, p)) << p;
}

TEST(VirtualModuleAnswers, MessagesForAnotherDeviceOrChannelOrMalformedGetNothing) {
    Model synth({.deviceIndex = 0, .channel = 2});
    const Messages ignored = {
        Request(0x09, 0x00, {0x01, 0x05}),                            // another channel
        Request(0x0E, 0x02, {0x01, 0x05}),                            // the Bass II's bytes
        Request(0x08, 0x02, {0x01, 0x05}),                            // Bass 1
        {0xF0, 0x00, 0x00, 0x1C, 0x02, 0x09, 0x02, 0x01, 0x05, 0xF7}, // another maker
        {0xF0, 0x00, 0x00, 0x1B, 0x02, 0x09, 0x02, 0x01, 0x05},       // no F7
        Request(0x09, 0x02, {0x01}),                                  // no patch number
        Request(0x09, 0x02, {0x01, 0x05, 0x06}),                      // one byte too many
        Request(0x09, 0x02, {0x10, 0x00}),                            // edit buffer, too long
        Request(0x09, 0x02, {0x33}),                                  // unknown command
    };
    for (const Bytes &m : ignored)
        EXPECT_TRUE(synth(m).empty());
    // The same well-formed request is still answered, so the refusals above come from the
    // messages, not the module.
    EXPECT_EQ(synth(Request(0x09, 0x02, {0x01, 0x05})).size(), 1u);
}

TEST(VirtualModuleModel, AReceivedDumpBecomesTheRamPresetItsByte8Names) {
    Model synth;
    Bytes dump = GeneratedPatch(0, 150); // a ROM sound sent to RAM preset 12
    dump[8] = 12;
    dump[600] = 0x04; // a name cell
    EXPECT_TRUE(synth(dump).empty());
    EXPECT_EQ(synth(SynthRequest({0x01, 12}))[0], dump);

    Bytes otherChannel = dump;
    otherChannel[6] = 5;
    otherChannel[8] = 11;
    // A dump on another channel is ignored, so preset 11 keeps its generated sound.
    synth(otherChannel);
    EXPECT_EQ(synth(SynthRequest({0x01, 11}))[0], GeneratedPatch(0, 11));

    Bytes rom = dump;
    rom[8] = 70; // ROM presets cannot be written
    synth(rom);
    EXPECT_EQ(synth(SynthRequest({0x01, 70}))[0], GeneratedPatch(0, 70));
    // A dump one byte short, even one ending in F7, is refused.
    Bytes shortDump(dump.begin(), dump.end() - 2);
    shortDump.push_back(0xF7);
    shortDump[8] = 13;
    synth(shortDump);
    EXPECT_EQ(synth(SynthRequest({0x01, 13}))[0], GeneratedPatch(0, 13));
}

TEST(VirtualModuleModel, ParameterChangesWriteTheEditBufferAndMarkIt) {
    Model synth;
    EXPECT_FALSE(synth.module.EditBufferEdited());
    // Number 300 names no parameter, so nothing is written and the mark stays off.
    synth(ParameterChange(300, 5)); // names nothing
    EXPECT_FALSE(synth.module.EditBufferEdited());
    synth(ParameterChange(2, -5));
    synth(ParameterChange(273, 99));
    Bytes eb = synth.module.EditBufferDump();
    // -5 is kept as the two nibbles of 0xFB.
    EXPECT_EQ(eb[DumpOffset(2)], 0x0F);
    EXPECT_EQ(eb[DumpOffset(2) + 1], 0x0B);
    EXPECT_EQ(ParameterValue(eb, 273), 99);
    EXPECT_TRUE(synth.module.EditBufferEdited());

    // Row 9 holds Mod Source 1 low and Mod Source 2 (330) high; each change keeps the other.
    synth(ParameterChange(330, 21));
    synth(ParameterChange(9, 12));
    eb = synth.module.EditBufferDump();
    // 21 sits as 5 (21 less 16) in the high byte, and 12 fills the low byte.
    EXPECT_EQ(eb[DumpOffset(9)], 0x05);
    EXPECT_EQ(eb[DumpOffset(9) + 1], 0x0C);
    EXPECT_EQ(synth.module.ModSource2Value(0), 21);
    // Parameters 330 to 343 map to ModSource2Value(0) to (13). 331 keeps 16 because 40 is refused.
    synth(ParameterChange(343, 30));
    synth(ParameterChange(331, 40)); // outside 16-31: not taken
    EXPECT_EQ(synth.module.ModSource2Value(13), 30);
    EXPECT_EQ(synth.module.ModSource2Value(1), 16);
    EXPECT_EQ(synth.module.EditBufferDump(), eb) << "331-343 have no place in a dump";
}

TEST(VirtualModuleModel, ProgramSelectionLoadsTheEditBufferUnlessItIsEdited) {
    Model synth;
    synth.SelectProgram(200);
    EXPECT_EQ(synth.module.SelectedProgram(), 200);
    // The edit-buffer request 0x10 answers with the selected patch, numbered 200 in byte 8.
    EXPECT_EQ(synth(SynthRequest({0x10}))[0], GeneratedPatch(0, 200))
        << "byte 8 names the selected program";
    synth.SelectProgram(127);
    EXPECT_EQ(synth.module.SelectedProgram(), 127);

    synth(ParameterChange(4, 1));
    Bytes edited = synth.module.EditBufferDump();
    synth.SelectProgram(3);
    // An edited buffer survives the selection: only byte 8 changes, to 3.
    Bytes kept = synth.module.EditBufferDump();
    EXPECT_EQ(kept[8], 3);
    EXPECT_EQ(Bytes(kept.begin() + 9, kept.end()), Bytes(edited.begin() + 9, edited.end()));
    // A program change for channel 2 is ignored by a module on channel 0.
    synth.module.Process({0xC1, 0x05}); // another channel
    EXPECT_EQ(synth.module.SelectedProgram(), 3);
}

TEST(VirtualModuleModel, StoringWritesTheEditedSoundIntoTheSelectedPreset) {
    // The program's ROM copy: select the ROM patch, touch a reserved row, select the target
    // preset, store, and fetch the preset back.
    Model synth;
    synth.SelectProgram(100);
    synth(ParameterChange(3, 0));
    synth.SelectProgram(7);
    // The store answers nothing and clears the edited mark.
    EXPECT_TRUE(synth(SynthRequest({0x07, 0x00})).empty());
    EXPECT_FALSE(synth.module.EditBufferEdited());
    Bytes stored = synth(SynthRequest({0x01, 7}))[0];
    Bytes expected = GeneratedPatch(0, 100);
    expected[8] = 7;
    // The reserved row 3 holds the 0 it was set to.
    expected[DumpOffset(3)] = 0;
    expected[DumpOffset(3) + 1] = 0;
    EXPECT_EQ(stored, expected);

    // Now unedited, the next selection loads the preset again.
    synth.SelectProgram(8);
    EXPECT_EQ(synth.module.EditBufferDump(), GeneratedPatch(0, 8));
    // With a ROM preset selected there is nowhere to store; the mark stays.
    synth.SelectProgram(90);
    // With ROM preset 90 selected, the store fails: the mark stays on and preset 90 keeps its
    // generated sound.
    synth(ParameterChange(4, 2));
    synth(SynthRequest({0x07, 0x00}));
    EXPECT_TRUE(synth.module.EditBufferEdited());
    EXPECT_EQ(synth(SynthRequest({0x01, 90}))[0], GeneratedPatch(0, 90));
}

// ---------------------------------------------------------------------------------------
// Inside the program, on the in-memory ports.

struct Inbox {
    std::mutex lock;
    std::condition_variable cv;
    std::vector<std::pair<int, Bytes>> messages;
    // Records each SysEx message with its port, under the lock, and wakes the waiters.
    void Attach(TMidiInput &in) {
        in.SetOnSysExMessage([this](int port, MemoryStream &s) {
            std::lock_guard<std::mutex> g(lock);
            messages.emplace_back(port, s.Bytes());
            cv.notify_all();
        });
    }
    // True once n messages have arrived, false if limit passes first.
    bool WaitFor(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> g(lock);
        return cv.wait_for(g, limit, [&] { return messages.size() >= n; });
    }
};

class AttachedModuleTest : public ::testing::Test {
  protected:
    // The service gets one port of each direction first, so the module's ports take index 1.
    void Open(VirtualModuleOptions options) {
        svc->AddInputPort("Keyboard"); // the module's ports come after the others
        svc->AddOutputPort("Synth Box");
        module = std::make_unique<AttachedVirtualModule>(svc, options);
        in = std::make_unique<TMidiInput>(svc);
        out = std::make_unique<TMidiOutput>(svc);
        // The inbox is attached before the ports open, so no early answer is lost.
        inbox.Attach(*in);
        in->OpenPort(module->InputIndex());
        out->OpenPort(module->OutputIndex());
    }
    std::shared_ptr<InMemoryMidiService> svc = std::make_shared<InMemoryMidiService>();
    std::unique_ptr<AttachedVirtualModule> module;
    std::unique_ptr<TMidiInput> in;
    std::unique_ptr<TMidiOutput> out;
    Inbox inbox;
};

TEST_F(AttachedModuleTest, AnswersTheProbeOnItsOwnInputPort) {
    Open({});
    EXPECT_EQ(in->DeviceList()[1], "Tonewright Virtual Module");
    EXPECT_EQ(out->DeviceList()[1], "Tonewright Virtual Module");
    out->SendSysExText(1, "F000001B0209000101F7"); // the probe on output 1 asks for patch 1
    ASSERT_TRUE(inbox.WaitFor(1));
    EXPECT_EQ(inbox.messages[0].first, 1);
    EXPECT_EQ(inbox.messages[0].second, GeneratedPatch(0, 1));
    // A bank select and program change go through the same port, in order.
    for (auto [s, d1, d2] : {std::tuple{0xB0, 0x00, 0x00}, {0xB0, 0x20, 0x01}, {0xC0, 0x48, 0x00}})
        out->SendShortMessage(1, static_cast<uint8_t>(s), static_cast<uint8_t>(d1),
                              static_cast<uint8_t>(d2));
    // WaitIdle lets the module handle the three messages before the check.
    module->WaitIdle();
    EXPECT_EQ(module->Module().SelectedProgram(), 200);
}

TEST_F(AttachedModuleTest, CableSpeedMakesADumpTakeItsTimeOnTheWire) {
    // Only the lower bound is a property of the module: 670 bytes at 320 us take 214.4 ms.
    Open({.cableSpeed = true});
    auto start = std::chrono::steady_clock::now();
    out->SendSysExText(1, "F000001B0209000105F7");
    ASSERT_TRUE(inbox.WaitFor(1));
    // Only the lower bound is checked; a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::microseconds(214400));
    EXPECT_EQ(inbox.messages[0].second, GeneratedPatch(0, 5));
}

TEST_F(AttachedModuleTest, ABankGapSpacesTheSixtyFourDumps) {
    Open({.bankGap = std::chrono::milliseconds(5)});
    auto start = std::chrono::steady_clock::now();
    out->SendSysExText(1, "F000001B020900017FF7");
    ASSERT_TRUE(inbox.WaitFor(64));
    // 64 dumps have 63 gaps between them, so the bank takes at least 315 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(63 * 5));
    for (int p = 0; p < 64; ++p)
        EXPECT_EQ(inbox.messages[static_cast<size_t>(p)].second[8], p);
}

TEST(VirtualModuleSetupTest, TheModuleFollowsThePlatformsPortsAndAnswers) {
    // A service that cannot start stands for a machine without MIDI ports.
    VirtualModuleSetup setup = MakeServiceWithVirtualModule("no-such-api", {.deviceIndex = 1});
    TMidiInput in(setup.service);
    TMidiOutput out(setup.service);
    // Only the module's port exists, at index 0.
    ASSERT_EQ(in.DeviceList(), std::vector<std::string>{kVirtualModulePortName});
    ASSERT_EQ(out.DeviceList(), std::vector<std::string>{kVirtualModulePortName});
    Inbox inbox;
    inbox.Attach(in);
    in.OpenPort(0);
    out.OpenPort(0);
    out.SendSysExText(0, "F000001B020E000140F7");
    ASSERT_TRUE(inbox.WaitFor(1));
    // The request is for patch 0x40 of model 0x0E, answered with device 1's patch 64.
    EXPECT_EQ(inbox.messages[0].second, GeneratedPatch(1, 64));
    in.CloseAllPorts();
}

TEST(VirtualModuleLifetime, StopsPromptlyInTheMiddleOfASlowBankAnswer) {
    // 64 dumps at cable speed take 13.7 s; destroying the module must not wait for them.
    auto svc = std::make_shared<InMemoryMidiService>();
    auto module =
        std::make_unique<AttachedVirtualModule>(svc, VirtualModuleOptions{.cableSpeed = true});
    TMidiOutput out(svc);
    out.OpenPort(module->OutputIndex());
    out.SendSysExText(module->OutputIndex(), "F000001B020900017FF7");
    // The request reaches the module before it is destroyed, so the reset must interrupt a bank
    // answer that is under way.
    svc->WaitIdle();
    auto start = std::chrono::steady_clock::now();
    module.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
} // namespace tw
