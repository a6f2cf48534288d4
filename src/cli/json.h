#pragma once
// The few pieces of JSON the command line writes: strings, numbers, null, arrays and objects,
// built as text. Strings are UTF-8; a byte sequence that is not UTF-8 (a damaged name area
// can hold any byte) becomes U+FFFD, so the document stays valid.

#include <cstdint>
#include <string>
#include <string_view>

namespace tw::cli {

// The string as a JSON string literal, quotes included: " and \ escaped, control characters
// (below 20 hex, and 7F) as \u00XX, valid UTF-8 as it is, invalid bytes as \uFFFD.
std::string JsonString(std::string_view text);

// Builds one JSON value in text. Keys and values are added in order; the writer puts the
// commas and the indentation (two blanks a level, one member or element a line).
class JsonWriter {
  public:
    JsonWriter &BeginObject();
    JsonWriter &EndObject();
    JsonWriter &BeginArray();
    JsonWriter &EndArray();
    JsonWriter &Key(std::string_view key);
    JsonWriter &String(std::string_view text);
    JsonWriter &Number(long long value);
    // A finite number with this many digits after the point.
    JsonWriter &Fixed(double value, int decimals);
    JsonWriter &Bool(bool value);
    JsonWriter &Null();

    // The document, ending in a line break.
    std::string Text() const { return text_ + "\n"; }

  private:
    void BeforeValue();
    void NewLine();

    std::string text_;
    // One entry per open container: whether it has a member yet.
    std::string open_;
    bool afterKey_ = false;
};

} // namespace tw::cli
