#pragma once
// The text encoding of the ROM tables: dBase files mark their code page in the header, and
// ours are marked Windows ANSI (code page 1252), which every dBase program reads. The program
// itself works in UTF-8.

#include <string>

namespace tw {

// Every byte has a character; the five unassigned bytes become U+FFFD.
std::string Cp1252ToUtf8(const std::string& text);

// False (and out unchanged) when the text holds a character that code page 1252 lacks or is
// not valid UTF-8.
bool Utf8ToCp1252(const std::string& text, std::string& out);

} // namespace tw
