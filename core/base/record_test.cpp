/*
 * Checks how JSON text and C++ values turn into each other, using a sample struct whose `keys`
 * serves both reading and writing. Its order therefore decides the written order and the meaning
 * of positional input. The other tests hold the wording and place of errors, the digits of
 * fractions, and the round trip of strings that are not UTF-8.
 */
#include "base/record.h"

#include <gmock/gmock.h>

namespace tessaron {
namespace {

enum class Mode { plain, fancy };
constexpr auto enum_names(Mode) {
    return names("plain", "fancy");
}

struct Sample {
    std::string name;
    uint16_t port = 22;
    Mode mode = Mode::plain;
    float scale = 1.32F;
    std::optional<std::string> note;
    std::map<std::string, std::vector<int>> lists;

    // Moving a line here changes which element of an array fills which field. Only `name` must be
    // given; an empty `note` is not written at all.
    void keys(auto& key) {
        key("name", name, json::required);
        key("port", port);
        key("mode", mode);
        key("scale", scale);
        key("note", note, json::omit_absent);
        key("lists", lists);
    }
};

TEST(Record, IsWrittenWholeInDeclaredOrder) {
    const auto sample = json::from_text<Sample>(R"({"lists":{"b":[1,-2],"a":[]},"other":{},"name":"é\n\u0001"})");
    EXPECT_EQ(json::to_text(*sample, json::Style::pretty), R"({
  "name": "é\n\u0001",
  "port": 22,
  "mode": "plain",
  "scale": 1.32,
  "lists": {
    "a": [],
    "b": [
      1,
      -2
    ]
  }
})");
    EXPECT_EQ(json::from_text<Sample>(R"(["n", 23, "fancy"])")->mode, Mode::fancy);
}

TEST(Record, RefusalsNameTheCauseAndThePlace) {
    // Lines and columns count from 1: column 18 is the brace that closes the empty object, column
    // 14 the last digit of 65536. A null counts as given, so a second `note` after it is a
    // duplicate.
    const std::pair<std::string, std::string> cases[] = {
        {R"([{"name":"a,]"},{}])", "missing field `name` at line 1 column 18"},
        {"[{\"name\":\"a\",\n\"note\":null,\"note\":\"x\"}]", "duplicate field `note` at line 2 column 22"},
        {R"([{"port":65536}])", "invalid value: integer `65536`, expected u16 at line 1 column 14"},
        {R"([{"port":null}])", "invalid type: null, expected u16"},
        {R"([{"port":22.0}])", "invalid type: floating point `22.0`, expected u16"},
        {R"([{"mode":"Plain"}])", "unknown variant `Plain`, expected one of `plain`, `fancy`"},
        {"[[]]", "invalid length 0, expected struct Sample with 6 elements"},
        {"{}", "invalid type: map, expected a sequence"},
        {"[] x", "trailing characters at line 1 column 4"},
        {"[\"\xFF\"]", "syntax error"},
        {std::string(100'000, '['), "too deep"},
    };
    for (const auto& [text, error] : cases) {
        // The chain begins with the outermost text, and matching a prefix lets a case leave out
        // the place.
        EXPECT_THAT(json::from_text<std::vector<Sample>>(text).error().chain(), testing::StartsWith(error));
    }
}

TEST(Json, FractionsSurvive) {
    EXPECT_EQ(json::to_text(*json::parse("[1.32, 0.3, 5.0, 1726000000.123456]")), "[1.32,0.3,5.0,1726000000.123456]");
}

TEST(Json, BytesThatAreNotUtf8KeepTheirIdentity) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"caf\xE9", R"("caf\udce9")"},
        {"caf\uFFFD", "\"caf\uFFFD\""},
        {"a\xE4\xB8z", R"("a\udce4\udcb8z")"},
        {"\xED\xA0\x80\xFF", R"("\udced\udca0\udc80\udcff")"},
        {"\xF0\x9F\x93\xA9", "\"\xF0\x9F\x93\xA9\""},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(json::to_text(bytes), text);
        EXPECT_EQ(json::from_text<std::string>(text), bytes) << text;
    }
    // Only the lone surrogates of bytes stand for bytes; a pair is one character, and other lone surrogates and raw
    // bytes stay refused.
    EXPECT_EQ(json::from_text<std::string>(R"("\ud83d\udce9 \\udce9")"), "\xF0\x9F\x93\xA9 \\udce9");
    EXPECT_FALSE(json::parse(R"("\uDCE9\udc41")"));
    EXPECT_FALSE(json::parse("[\"\xE9\", \"\\udce9\"]"));
}

}  // namespace
}  // namespace tessaron
