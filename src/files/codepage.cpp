/*
 * Converts text between Windows code page 1252 and UTF-8, and turns text from outside into a form
 * safe to list. One 32-entry table serves both directions: decoding indexes it by byte minus 80
 * hex, encoding searches it for the code point. ReadableText keeps each valid UTF-8 sequence that
 * Utf8SequenceLength finds, and hands each byte that is not part of one to Cp1252ToUtf8 alone.
 * Decoding never fails, whereas encoding fails on the first character the code page lacks.
 */
#include "files/codepage.h"

#include <cstdint>

namespace tw {

namespace {

// Bytes 80-9F; 0 where the code page has no character.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Writes one to three bytes, enough for every code point this file passes in: table entries,
// U+FFFD and bytes A0-FF. For example, E9 becomes C3 A9.
void AppendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

// The caller must keep i below text.size(), as the first byte is read unchecked. Lead bytes C0, C1
// and F5-FF fall to the final branch, since they could only begin overlong or out-of-range forms.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    size_t length = 0;
    uint32_t cp = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + length > text.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // E0 80 80 decodes to 0, below 800, and ED A0 80 decodes to D800, a surrogate; both give 0.
    if ((length == 3 && cp < 0x800) || (length == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}

std::string ReadableText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // This is tested first, so tab, newline and escape never pass through as ASCII.
        if (b < 0x20 || b == 0x7F) {
            AppendUtf8(out, 0xFFFD);
            ++i;
        } else if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
        } else if (const size_t n = Utf8SequenceLength(text, i); n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // The byte decodes alone, so 80-9F follow the table and A0-FF map to the code point of
            // the same number.
            out += Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
            ++i;
        }
    }
    return out;
}

std::string Cp1252ToUtf8(const std::string &text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char b : text) {
        if (b < 0x80)
            out += static_cast<char>(b);
        else if (b < 0xA0)
            AppendUtf8(out, kHighControls[b - 0x80] ? kHighControls[b - 0x80] : 0xFFFD);
        else
            AppendUtf8(out, b);
    }
    return out;
}

// Collects into a local string, so out is assigned only once the whole text has converted.
bool Utf8ToCp1252(const std::string &text, std::string &out) {
    std::string result;
    for (size_t i = 0; i < text.size();) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        char32_t c;
        size_t length;
        if (b < 0x80) {
            c = b;
            length = 1;
        } else if ((b & 0xE0) == 0xC0) {
            c = b & 0x1F;
            length = 2;
        } else if ((b & 0xF0) == 0xE0) {
            c = b & 0x0F;
            length = 3;
        } else {
            return false; // four-byte characters are all outside the code page
        }
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char cont = static_cast<unsigned char>(text[i + k]);
            if ((cont & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (cont & 0x3F);
        }
        if ((length == 2 && c < 0x80) || (length == 3 && c < 0x800))
            return false; // overlong form
        i += length;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result += static_cast<char>(c);
            continue;
        }
        // Only code points from 100 up, or 80-9F, reach this search; the zero entries therefore
        // can never match.
        bool found = false;
        for (int k = 0; k < 32; ++k) {
            if (kHighControls[k] == c) {
                result += static_cast<char>(0x80 + k);
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    out = std::move(result);
    return true;
}

} // namespace tw
