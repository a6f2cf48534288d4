/*
 * Escapes text into JSON string literals and builds an indented JSON document one token at a time.
 * Every value call first runs BeforeValue, which uses the stack of open containers to decide on a
 * comma, a line break and the indentation; a key suppresses all three for the value after it.
 * Begin and End calls must pair up, since End reads the top of the stack.
 */
#include "cli/json.h"

#include <cstdio>

#include "files/codepage.h"

namespace tw::cli {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", c);
            out += escaped;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if (const size_t n = Utf8SequenceLength(text, i); n > 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += "\\uFFFD";
            ++i;
        }
    }
    out += '"';
    return out;
}

void JsonWriter::NewLine() {
    text_ += '\n';
    text_.append(2 * open_.size(), ' ');
}

void JsonWriter::BeforeValue() {
    // A value right after a key goes on the key's line, with no comma and no line break.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (open_.empty())
        return;
    // A '1' marks a container that already holds a member, so this one needs a comma first.
    if (open_.back() == '1')
        text_ += ',';
    open_.back() = '1';
    NewLine();
}

JsonWriter &JsonWriter::BeginObject() {
    BeforeValue();
    text_ += '{';
    open_ += '0';
    return *this;
}

JsonWriter &JsonWriter::EndObject() {
    const bool any = open_.back() == '1';
    // Popping before NewLine indents the closing brace at the outer level; an empty object stays
    // {} on one line.
    open_.pop_back();
    if (any)
        NewLine();
    text_ += '}';
    return *this;
}

JsonWriter &JsonWriter::BeginArray() {
    BeforeValue();
    text_ += '[';
    open_ += '0';
    return *this;
}

JsonWriter &JsonWriter::EndArray() {
    const bool any = open_.back() == '1';
    open_.pop_back();
    if (any)
        NewLine();
    text_ += ']';
    return *this;
}

JsonWriter &JsonWriter::Key(std::string_view key) {
    BeforeValue();
    text_ += JsonString(key);
    text_ += ": ";
    afterKey_ = true;
    return *this;
}

JsonWriter &JsonWriter::String(std::string_view text) {
    BeforeValue();
    text_ += JsonString(text);
    return *this;
}

JsonWriter &JsonWriter::Number(long long value) {
    BeforeValue();
    text_ += std::to_string(value);
    return *this;
}

JsonWriter &JsonWriter::Fixed(double value, int decimals) {
    BeforeValue();
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    text_ += text;
    return *this;
}

JsonWriter &JsonWriter::Bool(bool value) {
    BeforeValue();
    text_ += value ? "true" : "false";
    return *this;
}

JsonWriter &JsonWriter::Null() {
    BeforeValue();
    text_ += "null";
    return *this;
}

} // namespace tw::cli
