// The program's own messages, as its builders make them, against the virtual module: the
// flows of storing an edited sound and copying a ROM patch into RAM.

#include <gtest/gtest.h>

#include "emulator/virtualmodule.h"
#include "midi/mididevices.h"
#include "params/parameters.h"
#include "synth/sysex.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;

// Feeds a VirtualModule with no sender the messages made by the program's own builders. Send turns
// SysEx text into bytes; Select sends bank select and program change.
struct Module {
    explicit Module(VirtualModuleOptions o) : module(o, nullptr) {}
    std::vector<Bytes> Send(const std::string &text) {
        Bytes bytes;
        SysExTextToStream(text, bytes);
        return module.Process(bytes);
    }
    void Select(uint8_t channel, uint8_t patch) {
        for (const Bytes &m : BankAndProgramChangeBytes(channel, patch))
            module.Process(m);
    }
    VirtualModule module;
};

TEST(ProgramMessages, RequestsOfBothDevicesAreAnswered) {
    // A module with deviceIndex 1 on channel 15: it answers only "020E" requests on that channel.
    Module bass({.deviceIndex = 1, .channel = 15});
    auto one = bass.Send(SYSEXstr_DumpRequest_singleRAMpatch("020E", 15, 63));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].size(), DumpSize);
    // Byte 8 of the dump carries the requested patch number.
    EXPECT_EQ(one[0][8], 63);
    EXPECT_EQ(bass.Send(SYSEXstr_DumpRequest_All_64_RAMpatches("020E", 15)).size(), 64u);
    EXPECT_EQ(bass.Send(SYSEXstr_DumpRequest_EditBuffer("020E", 15)).size(), 1u);
    EXPECT_TRUE(bass.Send(SYSEXstr_DumpRequest_singleRAMpatch("0209", 15, 1)).empty())
        << "a Synth request";
    EXPECT_TRUE(bass.Send(SYSEXstr_DumpRequest_singleRAMpatch("020E", 0, 1)).empty())
        << "another channel";
}

TEST(ProgramMessages, StoringAnEditedSoundIntoAPreset) {
    Module synth({.deviceIndex = 0, .channel = 2});
    // The edits made after selecting 20 are kept when 63 is selected, so the store writes patch
    // 20's sound, as edited, into preset 63.
    synth.Select(2, 20);
    synth.Send(SYSEXstr_ParameterChange("0209", 2, 1, -5)); // row 1, coarse tuning
    synth.Send(SYSEXstr_ParameterChange("0209", 2, 330, 21));
    synth.Select(2, 63);
    EXPECT_TRUE(synth.Send(SYSEXstr_SaveEditBuffer("0209", 2)).empty());
    Bytes stored = synth.Send(SYSEXstr_DumpRequest_singleRAMpatch("0209", 2, 63))[0];
    Bytes expected = GeneratedPatch(0, 20);
    // Expected: patch 20 with channel byte 6 set to 2, byte 8 set to 63 and both changes.
    // Parameter 330 goes through SetModSource2InDump because it shares a row with another value.
    expected[6] = 2;
    expected[8] = 63;
    ASSERT_TRUE(SetParameterValue(expected, 1, -5));
    ASSERT_TRUE(SetModSource2InDump(expected, 21));
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(ModSource2ValueFromDump(stored), 21);
}

TEST(ProgramMessages, CopyingARomPatchIntoRam) {
    Module synth({.deviceIndex = 0, .channel = 0});
    synth.Select(0, 100);
    // Changing row 3 marks the edit buffer as edited, so selecting 7 keeps the ROM sound for the
    // store.
    synth.Send(SYSEXstr_ParameterChange("0209", 0, 3, 0)); // touches a reserved row
    synth.Select(0, 7);
    synth.Send(SYSEXstr_SaveEditBuffer("0209", 0));
    Bytes copy = synth.Send(SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, 7))[0];
    // Every row but 3 equals ROM patch 100.
    for (int row = 0; row < ParameterCount; ++row) {
        if (row == 3)
            continue;
        EXPECT_EQ(ParameterValue(copy, row), ParameterValue(GeneratedPatch(0, 100), row)) << row;
    }
    EXPECT_EQ(ParameterValue(copy, 3), 0);
    // The program names the copy and sends it back; the module keeps the name with the patch.
    copy[589] = 0x04;
    copy[590] = 0x01;
    // A dump with byte 8 at 7 overwrites preset 7, and the fetch returns it byte for byte.
    synth.module.Process(copy);
    EXPECT_EQ(synth.Send(SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, 7))[0], copy);
}

} // namespace
} // namespace tw
