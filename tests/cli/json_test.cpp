#include <gtest/gtest.h>

#include "cli/json.h"

namespace {

using tw::cli::JsonString;

// Bad input gets one U+FFFD per byte it rejects: the overlong form C0 80 gives two and the
// surrogate ED A0 80 gives three, while a lead byte followed by "(" gives one and keeps the "(".
TEST(JsonStringTest, EscapesWhatJsonRequiresAndKeepsUtf8) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"Pad", "\"Pad\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {std::string("\x01\x1F\n\x7F", 4), "\"\\u0001\\u001F\\u000A\\u007F\""},
        {std::string("a\0b", 3), "\"a\\u0000b\""},
        {"\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E",
         "\"\xC3\xA4\xE2\x82\xAC\xF0\x9D\x84\x9E\""},  // ä € 𝄞
        {"\xFF", "\"\\uFFFD\""},                       // not UTF-8 at all
        {"x\xC3", "\"x\\uFFFD\""},                     // cut off at the end
        {"\xC0\x80", "\"\\uFFFD\\uFFFD\""},            // overlong form of NUL
        {"\xED\xA0\x80", "\"\\uFFFD\\uFFFD\\uFFFD\""}, // a surrogate
        {"\xC3(", "\"\\uFFFD(\""},                     // lead byte without its continuation
    };
    for (const Case &c : cases)
        EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

// The calls chain, and nesting indents by two spaces per level. Commas go between items, an empty
// object or array closes on its own line as {} or [], and the text ends with a newline.
TEST(JsonWriterTest, NestsWithCommasAndEmptyContainers) {
    tw::cli::JsonWriter json;
    json.BeginObject().Key("a").Number(-1).Key("list").BeginArray().String("x").Null().Bool(true);
    json.BeginObject().EndObject().BeginArray().EndArray().EndArray().EndObject();
    EXPECT_EQ(json.Text(), "{\n"
                           "  \"a\": -1,\n"
                           "  \"list\": [\n"
                           "    \"x\",\n"
                           "    null,\n"
                           "    true,\n"
                           "    {},\n"
                           "    []\n"
                           "  ]\n"
                           "}\n");
}

} // namespace
