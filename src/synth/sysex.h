// The SysEx messages exchanged with the Spectrum Synth and Spectrum Bass II, the channel
// messages that select a patch, and the check that a byte stream starts like a patch dump of
// the chosen device.
//
// The builders return SysEx text: the message as upper-case hexadecimal digit pairs without
// separators ("F000001B0209000105F7"). The MIDI port layer turns that text into bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// One patch as one SysEx message: header, patch number at byte 8, parameters, name area, F7.
constexpr std::size_t DumpSize = 670;
// Offset of the patch number in a dump and of the channel in every message.
constexpr std::size_t PatchNumberOffset = 8;
constexpr std::size_t ChannelOffset = 6;

// Command bytes (byte 7).
constexpr uint8_t SYSEX_CMD_PATCH_DUMP = 0x00;
constexpr uint8_t SYSEX_CMD_DUMP_REQUEST = 0x01;
constexpr uint8_t SYSEX_CMD_STORE_EDIT_BUFFER = 0x07;
constexpr uint8_t SYSEX_CMD_PARAMETER_CHANGE = 0x08;
constexpr uint8_t SYSEX_CMD_EDIT_BUFFER_REQUEST = 0x10;
// Patch-number byte of a dump request that asks for all 64 RAM patches.
constexpr uint8_t SYSEX_ALL_RAM_PATCHES = 0x7F;

// "F000001B" + familyID + channel (2 digits) + commandText + "F7".
// familyID is four hex digits ("0209" Synth, "020E" Bass II); a shorter one is used as it is.
std::string SYSEXstr_Command(const std::string &familyID, uint8_t channel,
                             const std::string &commandText);
// Dump request for one patch: ... 01 pp F7 (10 bytes). Also the connection probe, with the
// output port index as pp.
std::string SYSEXstr_DumpRequest_singleRAMpatch(const std::string &familyID, uint8_t channel,
                                                uint8_t patchNr);
// Dump request for all 64 RAM patches: ... 01 7F F7 (10 bytes).
std::string SYSEXstr_DumpRequest_All_64_RAMpatches(const std::string &familyID, uint8_t channel);
// Edit-buffer dump request: ... 10 F7 (9 bytes).
std::string SYSEXstr_DumpRequest_EditBuffer(const std::string &familyID, uint8_t channel);
// Store the edit buffer: ... 07 00 F7 (10 bytes).
std::string SYSEXstr_SaveEditBuffer(const std::string &familyID, uint8_t channel);
// Parameter change: ... 08 nh nl vh vl F7 (13 bytes).
std::string SYSEXstr_ParameterChange(const std::string &familyID, uint8_t channel, uint16_t paramNr,
                                     int8_t value);

// Parameter number as two 7-bit bytes, high part first: 300 -> "022C".
std::string ParamNrToSysExStr(uint16_t paramNr);
// Signed value as two nibble bytes, high nibble first: -5 -> "0F0B".
std::string ShortintToNibbleStr(int8_t value);

// The three channel messages that select a patch: bank select MSB 0, bank select LSB
// (patch div 128), program change (patch mod 128). Only the low nibble of channel is used.
std::array<std::vector<uint8_t>, 3> BankAndProgramChangeBytes(uint8_t channel, uint8_t patchNr);

// Device name of a family ID as the header check names it: "0208" "Bass 1", "0209" "Synth",
// "020D" "Organ", "020E" "Bass II"; anything else "".
std::string FamilyName(const std::string &familyID);

// Result of CheckSysExHeader: code 0 = accepted; the message is for the caller to show.
struct HeaderCheck {
    int code;
    std::string message;
};

constexpr int SYSEX_CHECK_OK = 0;
constexpr int SYSEX_CHECK_NO_STREAM = -99;
constexpr int SYSEX_CHECK_TOO_SHORT = -98;
constexpr int SYSEX_CHECK_NO_STATUS = -100;
constexpr int SYSEX_CHECK_MANUFACTURER = -101;
constexpr int SYSEX_CHECK_KEYBOARD_FAMILY = -102;
constexpr int SYSEX_CHECK_WRONG_DEVICE = -103;
constexpr int SYSEX_CHECK_COMMAND = -104;

// Checks that the stream starts like a patch dump for familyID; stops at the first fault.
// nullptr -> -99 (no message); fewer than 8 bytes -> -98; then -100 .. -104. The channel
// byte is not examined. Shows nothing.
HeaderCheck CheckSysExHeader(const std::vector<uint8_t> *stream, const std::string &familyID);

} // namespace tw
