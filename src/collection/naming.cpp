/*
 * Chooses the name a stored patch gets and how far that name is trusted. The dump's own name wins
 * unless it is blank or a default of a device base name, a space and a number. In that case the
 * file stem is used, but only for a file holding a single dump.
 */
#include "collection/naming.h"

#include "files/codepage.h"
#include "files/syxfiles.h"
#include "synth/devices.h"

namespace tw {

namespace {

std::string_view Trimmed(std::string_view text) {
    // Every byte at or below a space, control characters included, is trimmed from both ends.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of "Peavey Spectrum <device> Sound NNN" at the start of the text (the number
// of one to three digits, whole), or 0.
size_t DefaultPrefixLength(std::string_view text) {
    for (int device = 0; device < DeviceCount; ++device) {
        const std::string base = DeviceBaseName(DeviceByIndex(device)->familyID) + " ";
        if (text.substr(0, base.size()) != base)
            continue;
        size_t end = base.size();
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        const size_t digits = end - base.size();
        // The number must be whole, with 1 to 3 digits, ending the text or followed by a space.
        // With base "B ", "B 12" and "B 12 x" match, while "B 1234" and "B 12a" return 0.
        if (digits >= 1 && digits <= 3 && (end == text.size() || text[end] == ' '))
            return end;
    }
    return 0;
}

} // namespace

bool IsDefaultPatchName(std::string_view name) {
    const std::string_view text = Trimmed(name);
    return text.empty() || DefaultPrefixLength(text) == text.size();
}

ListedName ListedPatchName(const std::string &dumpName, const std::string &fileStem,
                           bool aloneInFile) {
    if (!IsDefaultPatchName(dumpName))
        return {dumpName, NameOrigin::Dump};
    const std::string stem = ReadableText(fileStem);
    std::string_view text = Trimmed(stem);
    // In a file of several dumps, the one stem cannot name each patch, so the default name is
    // kept.
    if (!aloneInFile)
        return {dumpName, NameOrigin::Default};
    if (IsDefaultPatchName(text))
        return {Trimmed(dumpName).empty() ? std::string(text) : dumpName, NameOrigin::Default};
    const size_t prefix = DefaultPrefixLength(text);
    // A stem such as "B 7 Warm Pad" keeps only "Warm Pad" as its FileName name.
    if (prefix > 0)
        text = Trimmed(text.substr(prefix));
    return {std::string(text), NameOrigin::FileName};
}

} // namespace tw
