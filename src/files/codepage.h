#pragma once
// The text encoding of the ROM tables: dBase files mark their code page in the header, and
// ours are marked Windows ANSI (code page 1252), which every dBase program reads. The program
// itself works in UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace tw {

// Every byte has a character; the five unassigned bytes become U+FFFD.
std::string Cp1252ToUtf8(const std::string &text);

// False (and out unchanged) when the text holds a character that code page 1252 lacks or is
// not valid UTF-8.
bool Utf8ToCp1252(const std::string &text, std::string &out);

// Length of the UTF-8 sequence starting at text[i], or 0 when it is not a valid one
// (overlong forms, surrogates and code points past 10FFFF included).
size_t Utf8SequenceLength(std::string_view text, size_t i);

// Text from outside (a file name, a name area) that a row or a line can show: valid UTF-8
// stays as it is; a byte that is not part of valid UTF-8 is read as code page 1252, as older
// Windows programs wrote it (its five unassigned bytes become U+FFFD); control characters
// (below 20 hex, and 7F) become U+FFFD so that a listing keeps one line per entry.
std::string ReadableText(std::string_view text);

} // namespace tw
