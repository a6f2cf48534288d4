/*
 * Checks the SysEx helpers against literal expected bytes. The builders return each message as
 * upper-case hex text, two characters per byte, and the tests compare it with a spaced expectation
 * once its blanks are stripped. The encoders split a parameter number into two 7-bit bytes and a
 * value into two nibbles. Program selection yields a bank MSB, bank LSB and program change
 * message. CheckSysExHeader reports the first header rule a stream breaks as a code and text, and
 * leaves the stream unchanged.
 */
#include "synth/sysex.h"

#include <gtest/gtest.h>

#include "synthfixtures.h"

namespace tw {
namespace {

using testing::Bytes;
using testing::MakeDump;

// One builder case: a label for the trace, the hex text the builder returned, and the expected
// bytes written with blanks for reading.
struct BuiltMessage {
    const char *what;
    std::string text;
    const char *bytes;
};

// In "parameter 300 = -5", 300 is 2*128+44, so it is sent as 02 2C. The value -5 is 0xFB as a
// signed byte, so it is sent as the nibbles 0F 0B.
TEST(SysExBuilders, GiveTheModulesMessageBytes) {
    const BuiltMessage cases[] = {
        {"single request, Synth ch 1 patch 5", SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, 5),
         "F0 00 00 1B 02 09 00 01 05 F7"},
        {"single request, Bass II ch 16 patch 63",
         SYSEXstr_DumpRequest_singleRAMpatch("020E", 15, 63), "F0 00 00 1B 02 0E 0F 01 3F F7"},
        {"all RAM patches", SYSEXstr_DumpRequest_All_64_RAMpatches("0209", 0),
         "F0 00 00 1B 02 09 00 01 7F F7"},
        {"edit buffer request", SYSEXstr_DumpRequest_EditBuffer("0209", 0),
         "F0 00 00 1B 02 09 00 10 F7"},
        {"store edit buffer", SYSEXstr_SaveEditBuffer("020E", 4), "F0 00 00 1B 02 0E 04 07 00 F7"},
        {"parameter 3 = 0", SYSEXstr_ParameterChange("0209", 0, 3, 0),
         "F0 00 00 1B 02 09 00 08 00 03 00 00 F7"},
        {"parameter 300 = -5 on ch 3", SYSEXstr_ParameterChange("0209", 2, 300, -5),
         "F0 00 00 1B 02 09 02 08 02 2C 0F 0B F7"},
        {"Mod Source 2 number 343 = 31", SYSEXstr_ParameterChange("020E", 0, 343, 31),
         "F0 00 00 1B 02 0E 00 08 02 57 01 0F F7"},
        {"free command", SYSEXstr_Command("0209", 9, "0102"), "F0 00 00 1B 02 09 09 01 02 F7"},
    };
    // Each case is traced by its label, so a failure names the message that differs.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        // The blanks are removed so the comparison is with the builder's unspaced text.
        for (char ch : std::string(c.bytes))
            if (ch != ' ')
                expected += ch;
        EXPECT_EQ(c.text, expected);
    }
}

// The lengths are in hex characters, so each count of bytes is doubled; the edit buffer request
// has nine bytes.
TEST(SysExBuilders, MessageLengthsInBytes) {
    EXPECT_EQ(SYSEXstr_DumpRequest_EditBuffer("0209", 0).size(), 2u * 9);
    EXPECT_EQ(SYSEXstr_SaveEditBuffer("0209", 0).size(), 2u * 10);
    EXPECT_EQ(SYSEXstr_DumpRequest_singleRAMpatch("0209", 0, 0).size(), 2u * 10);
    EXPECT_EQ(SYSEXstr_ParameterChange("0209", 0, 0, 0).size(), 2u * 13);
}

// The family ID is pasted into the text as given, so an empty one just drops bytes 4 and 5.
TEST(SysExBuilders, ShortFamilyIdIsUsedAsItIs) {
    // With no device chosen the family ID is empty: the message lacks the two bytes.
    EXPECT_EQ(SYSEXstr_DumpRequest_EditBuffer("", 0), "F000001B0010F7");
}

// The high byte is the number divided by 128 and the low byte the remainder, both kept below 0x80:
// 330 gives 2 and 74, that is 02 4A.
TEST(SysExEncodings, ParameterNumberAsTwoSevenBitBytes) {
    const std::pair<uint16_t, const char *> cases[] = {
        {0, "0000"}, {127, "007F"}, {128, "0100"}, {300, "022C"}, {330, "024A"}, {16383, "7F7F"},
    };
    // The number is streamed after the failure so a mismatch shows which input it was.
    for (const auto &[nr, text] : cases)
        EXPECT_EQ(ParamNrToSysExStr(nr), text) << nr;
    // Never a status byte, whatever number comes in.
    EXPECT_EQ(ParamNrToSysExStr(16384), "0000");
}

// The value is taken as a signed byte and its high nibble comes first: -128 is 0x80, giving 08 00.
TEST(SysExEncodings, ValueAsTwoNibbleBytes) {
    const std::pair<int8_t, const char *> cases[] = {
        {0, "0000"}, {-5, "0F0B"}, {99, "0603"}, {-1, "0F0F"}, {127, "070F"}, {-128, "0800"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(ShortintToNibbleStr(value), text) << int(value);
}

// Patches above 127 move to bank 1 (LSB 1), and the program is the patch minus 128: 200 gives
// program 72, that is 0x48. Only the low nibble of the channel reaches the status byte, so 0x13
// yields B3 and C3.
TEST(ProgramSelection, BankSelectThenProgramChange) {
    struct Case {
        uint8_t channel, patch;
        std::vector<uint8_t> msb, lsb, program;
    };
    const Case cases[] = {
        {0, 200, {0xB0, 0x00, 0x00}, {0xB0, 0x20, 0x01}, {0xC0, 0x48}},
        {0, 127, {0xB0, 0x00, 0x00}, {0xB0, 0x20, 0x00}, {0xC0, 0x7F}},
        {0, 128, {0xB0, 0x00, 0x00}, {0xB0, 0x20, 0x01}, {0xC0, 0x00}},
        {15, 5, {0xBF, 0x00, 0x00}, {0xBF, 0x20, 0x00}, {0xCF, 0x05}},
        {0x13, 0, {0xB3, 0x00, 0x00}, {0xB3, 0x20, 0x00}, {0xC3, 0x00}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "channel " << int(c.channel) << " patch " << int(c.patch));
        // The three messages come in order: bank MSB, bank LSB, program change.
        const auto m = BankAndProgramChangeBytes(c.channel, c.patch);
        EXPECT_EQ(m[0], c.msb);
        EXPECT_EQ(m[1], c.lsb);
        EXPECT_EQ(m[2], c.program);
    }
}

// Only these four IDs have names; any other ID, the empty one included, gives an empty name.
TEST(FamilyNames, KnownIdsAndOthers) {
    EXPECT_EQ(FamilyName("0208"), "Bass 1");
    EXPECT_EQ(FamilyName("0209"), "Synth");
    EXPECT_EQ(FamilyName("020D"), "Organ");
    EXPECT_EQ(FamilyName("020E"), "Bass II");
    EXPECT_EQ(FamilyName("020A"), "");
    EXPECT_EQ(FamilyName(""), "");
}

// A header case edits the default Synth dump at the listed offsets before checking it against the
// chosen family ID.
struct HeaderCase {
    const char *what;
    std::vector<std::pair<std::size_t, uint8_t>> changes; // byte offset, new value
    const char *familyID;
    int code;
    std::string message;
};

// The rules are checked in this order: F0 at byte 0, maker bytes 1 to 3, family byte 4, model byte
// 5 against the chosen device, and command byte 7; byte 6 is never looked at. The wrong-device
// text ends in the name of the dump's model, which is empty for an unlisted one.
TEST(CheckSysExHeader, EveryRuleWithItsCodeAndText) {
    const std::string wrongDevice = "Sorry, but this is a file for the  Peavey  Spectrum  ";
    const HeaderCase cases[] = {
        {"Synth dump for the Synth", {}, "0209", 0, ""},
        {"Bass II dump for the Bass II", {{5, 0x0E}}, "020E", 0, ""},
        {"channel byte is not examined", {{6, 0x7F}}, "0209", 0, ""},
        {"no F0", {{0, 0xF7}}, "0209", -100, "No SYSEX_STATUS_EXCLUSIVE found"},
        {"byte 1", {{1, 0x01}}, "0209", -101, "Wrong Manufacturer ID"},
        {"byte 2", {{2, 0x01}}, "0209", -101, "Wrong Manufacturer ID"},
        {"byte 3", {{3, 0x1C}}, "0209", -101, "Wrong Manufacturer ID"},
        {"keyboard family", {{4, 0x03}}, "0209", -102, "Wrong Keyboard Family ID"},
        {"Synth dump, Bass II chosen", {}, "020E", -103, wrongDevice + "Synth  !"},
        {"Bass II dump, Synth chosen", {{5, 0x0E}}, "0209", -103, wrongDevice + "Bass II  !"},
        {"Organ dump", {{5, 0x0D}}, "0209", -103, wrongDevice + "Organ  !"},
        {"unlisted model 0A", {{5, 0x0A}}, "0209", -103, wrongDevice + "  !"},
        {"command byte 01", {{7, 0x01}}, "0209", -104, "Wrong DumpRequest Command Byte"},
        // The first failing rule decides; nothing after it is reported.
        {"no F0 and wrong maker",
         {{0, 0x00}, {3, 0x00}},
         "0209",
         -100,
         "No SYSEX_STATUS_EXCLUSIVE found"},
        {"wrong maker and wrong command",
         {{3, 0x00}, {7, 0x01}},
         "0209",
         -101,
         "Wrong Manufacturer ID"},
        {"wrong device and wrong command",
         {{5, 0x0E}, {7, 0x01}},
         "0209",
         -103,
         wrongDevice + "Bass II  !"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto dump = MakeDump();
        for (const auto &[at, value] : c.changes)
            dump[at] = value;
        // The copy taken here lets the test check that the check never writes to the stream.
        const auto before = dump;
        const HeaderCheck check = CheckSysExHeader(&dump, c.familyID);
        EXPECT_EQ(check.code, c.code);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(dump, before);
    }
}

// A null stream gives -99 with no text, before any length check.
TEST(CheckSysExHeader, MissingOrShortStream) {
    const HeaderCheck none = CheckSysExHeader(nullptr, "0209");
    EXPECT_EQ(none.code, -99);
    EXPECT_EQ(none.message, "");

    // Fewer than 8 bytes cannot be read as a header: own code and text, no read past the end.
    for (const auto &stream : {Bytes(""), Bytes("F0"), Bytes("F0 00 00 1B 02 09 00")}) {
        const HeaderCheck shortCheck = CheckSysExHeader(&stream, "0209");
        EXPECT_EQ(shortCheck.code, -98) << stream.size();
        EXPECT_EQ(shortCheck.message, "SysEx data too short: " + std::to_string(stream.size()) +
                                          " bytes, at least 8 needed");
    }

    // Eight bytes are enough for the header rules.
    const auto header = Bytes("F0 00 00 1B 02 09 00 00");
    // Exactly eight bytes suffice, since command byte 7 is the last byte the rules read.
    EXPECT_EQ(CheckSysExHeader(&header, "0209").code, 0);
}

} // namespace
} // namespace tw
