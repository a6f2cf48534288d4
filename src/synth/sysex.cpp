/*
 * Builds the SysEx text messages along one path: each builder forms its command bytes as hex text
 * and hands them to SYSEXstr_Command, which puts the header, family ID and channel in front and F7
 * after. BankAndProgramChangeBytes yields raw channel-message bytes instead, and CheckSysExHeader
 * inspects a received byte stream field by field, returning the first failure.
 */
#include "synth/sysex.h"

namespace tw {

namespace {

constexpr const char *kHeaderText = "F000001B";

// High nibble first, upper-case digits, so 0x2C becomes "2C".
void AppendHexByte(std::string &text, uint8_t byte) {
    static constexpr char digits[] = "0123456789ABCDEF";
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
}

std::string HexByte(uint8_t byte) {
    std::string text;
    AppendHexByte(text, byte);
    return text;
}

std::string MessageStart(const std::string &familyID, uint8_t channel) {
    std::string text = kHeaderText;
    text += familyID;
    // The channel becomes two hex digits, byte 6 of every message.
    AppendHexByte(text, channel);
    return text;
}

} // namespace

std::string SYSEXstr_Command(const std::string &familyID, uint8_t channel,
                             const std::string &commandText) {
    return MessageStart(familyID, channel) + commandText + "F7";
}

std::string SYSEXstr_DumpRequest_singleRAMpatch(const std::string &familyID, uint8_t channel,
                                                uint8_t patchNr) {
    return SYSEXstr_Command(familyID, channel, HexByte(SYSEX_CMD_DUMP_REQUEST) + HexByte(patchNr));
}

std::string SYSEXstr_DumpRequest_All_64_RAMpatches(const std::string &familyID, uint8_t channel) {
    return SYSEXstr_DumpRequest_singleRAMpatch(familyID, channel, SYSEX_ALL_RAM_PATCHES);
}

std::string SYSEXstr_DumpRequest_EditBuffer(const std::string &familyID, uint8_t channel) {
    return SYSEXstr_Command(familyID, channel, "10");
}

std::string SYSEXstr_SaveEditBuffer(const std::string &familyID, uint8_t channel) {
    return SYSEXstr_Command(familyID, channel, "0700");
}

std::string SYSEXstr_ParameterChange(const std::string &familyID, uint8_t channel, uint16_t paramNr,
                                     int8_t value) {
    return SYSEXstr_Command(familyID, channel,
                            "08" + ParamNrToSysExStr(paramNr) + ShortintToNibbleStr(value));
}

// 300 is 2 * 128 + 44, so the two bytes are 0x02 and 0x2C.
std::string ParamNrToSysExStr(uint16_t paramNr) {
    // Both bytes must stay MIDI data bytes; parameter numbers never exceed 14 bits.
    return HexByte(static_cast<uint8_t>((paramNr >> 7) & 0x7F)) +
           HexByte(static_cast<uint8_t>(paramNr & 0x7F));
}

std::string ShortintToNibbleStr(int8_t value) {
    // The cast keeps the two's-complement bits: -5 becomes 0xFB, sent as 0x0F then 0x0B.
    const auto byte = static_cast<uint8_t>(value);
    return HexByte(static_cast<uint8_t>(byte >> 4)) + HexByte(static_cast<uint8_t>(byte & 0x0F));
}

std::array<std::vector<uint8_t>, 3> BankAndProgramChangeBytes(uint8_t channel, uint8_t patchNr) {
    // Masking to the low nibble keeps the status bytes within their channel range; patch 130 gives
    // bank select LSB 1 and program 2.
    const auto n = static_cast<uint8_t>(channel & 0x0F);
    return {{
        {static_cast<uint8_t>(0xB0 | n), 0x00, 0x00},
        {static_cast<uint8_t>(0xB0 | n), 0x20, static_cast<uint8_t>(patchNr / 128)},
        {static_cast<uint8_t>(0xC0 | n), static_cast<uint8_t>(patchNr % 128)},
    }};
}

std::string FamilyName(const std::string &familyID) {
    if (familyID == "0208")
        return "Bass 1";
    if (familyID == "0209")
        return "Synth";
    if (familyID == "020D")
        return "Organ";
    if (familyID == "020E")
        return "Bass II";
    return "";
}

HeaderCheck CheckSysExHeader(const std::vector<uint8_t> *stream, const std::string &familyID) {
    if (stream == nullptr)
        return {SYSEX_CHECK_NO_STREAM, ""};
    const std::vector<uint8_t> &s = *stream;
    if (s.size() < 8)
        return {SYSEX_CHECK_TOO_SHORT,
                "SysEx data too short: " + std::to_string(s.size()) + " bytes, at least 8 needed"};
    if (s[0] != 0xF0)
        return {SYSEX_CHECK_NO_STATUS, "No SYSEX_STATUS_EXCLUSIVE found"};
    if (s[1] != 0x00 || s[2] != 0x00 || s[3] != 0x1B)
        return {SYSEX_CHECK_MANUFACTURER, "Wrong Manufacturer ID"};
    // Byte 4 is checked on its own first, so a stream with another value there reports -102 rather
    // than a wrong device.
    if (s[4] != 0x02)
        return {SYSEX_CHECK_KEYBOARD_FAMILY, "Wrong Keyboard Family ID"};
    // The ID is rebuilt from bytes 4 and 5 as upper-case hex, so familyID must be upper-case to
    // match; the failure message names the found family through FamilyName.
    const std::string found = HexByte(s[4]) + HexByte(s[5]);
    if (found != familyID)
        return {SYSEX_CHECK_WRONG_DEVICE, "Sorry, but this is a file for the  Peavey  Spectrum  " +
                                              FamilyName(found) + "  !"};
    // Byte 6 is never compared, so a dump on any channel passes.
    if (s[7] != SYSEX_CMD_PATCH_DUMP)
        return {SYSEX_CHECK_COMMAND, "Wrong DumpRequest Command Byte"};
    return {SYSEX_CHECK_OK, ""};
}

} // namespace tw
