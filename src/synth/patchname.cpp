/*
 * Reads and writes the patch name kept in a full dump's name area as nibble-split cells, and moves
 * a name written in the earlier layout to the current offset. FitPatchName bounds the text first.
 * EncodePatchName writes it with zero cells after it, so that DecodePatchName stops there. Every
 * function that touches a dump checks its size before indexing.
 */
#include "synth/patchname.h"

#include <cstring>

#include "synth/sysex.h"

namespace tw {

namespace {

uint8_t NibbleOf(uint8_t byte) {
    return byte <= 0x0F ? byte : 0x0F;
}

bool IsFullDump(const std::vector<uint8_t> &dump) {
    return dump.size() == DumpSize;
}

bool IsBlankOrControl(unsigned char c) {
    return c <= 0x20 || c == 0x7F;
}

} // namespace

uint8_t DecodeNameCell(uint8_t hi, uint8_t lo) {
    return static_cast<uint8_t>(16 * NibbleOf(hi) + NibbleOf(lo));
}

std::string FitPatchName(const std::string &name) {
    if (name.size() <= NameMaxBytes)
        return name;
    // Cut before the lead byte of a character that would straddle the limit. A UTF-8
    // character has at most three continuation bytes; beyond that the text is not UTF-8 and
    // is cut at the byte limit.
    std::size_t cut = NameMaxBytes;
    // Steps back over at most three continuation bytes from the limit. Example: a three-byte
    // character at bytes 37-39 shows continuations at 39 and 38, the loop stops at lead byte 37,
    // and 37 bytes are kept.
    for (int back = 0; back < 3 && cut > 0; ++back) {
        const auto c = static_cast<unsigned char>(name[cut]);
        if ((c & 0xC0) != 0x80)
            break;
        --cut;
    }
    // Still a continuation after three steps means no lead byte was found, so the cut falls back
    // to the byte limit.
    if ((static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        cut = NameMaxBytes;
    return name.substr(0, cut);
}

std::string DecodePatchName(const std::vector<uint8_t> &dump) {
    if (!IsFullDump(dump))
        return "";
    std::string raw;
    for (std::size_t k = 0; k < NameCellCount; ++k) {
        const std::size_t at = NameAreaOffset + 2 * k;
        const uint8_t code = DecodeNameCell(dump[at], dump[at + 1]);
        // An encoded name is followed by a 00 00 cell, which decodes to 0 and stops the read here.
        if (code <= 31)
            break;
        raw += static_cast<char>(code);
    }
    std::size_t first = 0;
    std::size_t last = raw.size();
    // Every kept code is above 31, so this trimming only removes spaces and 0x7F.
    while (first < last && IsBlankOrControl(static_cast<unsigned char>(raw[first])))
        ++first;
    while (last > first && IsBlankOrControl(static_cast<unsigned char>(raw[last - 1])))
        --last;
    return raw.substr(first, last - first);
}

bool EncodePatchName(std::vector<uint8_t> &dump, const std::string &name) {
    if (!IsFullDump(dump))
        return false;
    const std::string fitted = FitPatchName(name);
    for (std::size_t k = 0; k < NameMaxBytes; ++k) {
        const auto code = k < fitted.size() ? static_cast<uint8_t>(fitted[k]) : uint8_t{0};
        // Splitting the byte keeps both halves in 0-15: 0xC3 is written as 0C 03.
        dump[NameAreaOffset + 2 * k] = static_cast<uint8_t>(code >> 4);
        dump[NameAreaOffset + 2 * k + 1] = static_cast<uint8_t>(code & 0x0F);
    }
    return true;
}

bool HasOldPlaceName(const std::vector<uint8_t> &dump) {
    if (!IsFullDump(dump))
        return false;
    return dump[OldNameOffset] != 0 || dump[OldNameOffset + 1] != 0;
}

bool MoveOldPlaceName(std::vector<uint8_t> &dump) {
    if (!IsFullDump(dump))
        return false;
    // Source 576-655 and target 589-668 overlap; memmove copies as if through a buffer.
    std::memmove(dump.data() + NameAreaOffset, dump.data() + OldNameOffset, OldNameMoveLength);
    // The 13 bytes below the new area still hold the start of the old copy and become zero, so
    // HasOldPlaceName is false afterwards.
    std::memset(dump.data() + OldNameOffset, 0, OldNameClearLength);
    return true;
}

} // namespace tw
