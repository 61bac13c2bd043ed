/*
 * Pins down the text, UTF-8, Base64 and clock helpers by small literal inputs and exact results.
 * The cases share no state, so they can run in any order. Non-ASCII input is written partly as
 * escapes, because many of the characters under test are invisible or look like others.
 */
#include "base/text.h"

#include <gmock/gmock.h>

#include "base/base64.h"
#include "base/clock.h"
#include "base/utf8.h"

namespace tessaron {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;

TEST(Text, WhiteSpaceAndCaseAreUnicode) {
    EXPECT_EQ(trim("\u3000\u00A0 a b\u2003\n"), "a b");
    EXPECT_THAT(split_words(" a\u3000b\tc "), ElementsAre("a", "b", "c"));
    EXPECT_THAT(split_lines("a\r\n\nb\n"), ElementsAre("a", "", "b"));
    EXPECT_EQ(unicode_lower("ÄBΣΑ"), "äbσα");
}

TEST(Text, NamesThatLookAlikeHaveOneSkeleton) {
    // These differ from "prod" by case, outer blanks, a Cyrillic o, invisible characters or
    // full-width letters, and none of that may survive in the skeleton.
    for (const std::string_view alike :
         {"PROD", " prod ", "pr\u043Ed", "pro\u200Bd", "\u00ADprod", "ｐｒｏｄ", "prod\u2060"}) {
        EXPECT_EQ(name_skeleton(alike), name_skeleton("prod")) << alike;
    }
    EXPECT_EQ(name_skeleton("web  server"), name_skeleton("web\u00A0server"));
    EXPECT_EQ(name_skeleton("\uff50\uff52\uff4f\uff44-db"), name_skeleton("prod-db"));
    // The space inside "pr od" has to count, unlike the outer ones above.
    for (const std::string_view other : {"prod2", "prods", "pr od", "生产"}) {
        EXPECT_NE(name_skeleton(other), name_skeleton("prod")) << other;
    }
}

TEST(Utf8, ACutNeverSplitsACharacter) {
    EXPECT_EQ(first_bytes("a中文", 5), "a中");
    EXPECT_EQ(last_bytes("a中文", 5), "文");
    EXPECT_EQ(first_chars("a中文", 2), "a中");

    Utf8Stream stream;
    std::string text;
    // Feeding single bytes splits each multi-byte character. \xFF can begin nothing and is
    // replaced at once, while \xE4\xB8 waits for a third byte until finish() gives one U+FFFD for
    // both.
    for (const char byte : std::string("a😀\xFF中\xE4\xB8")) text += stream.feed({&byte, 1});
    EXPECT_EQ(text + stream.finish(), "a😀\uFFFD中\uFFFD");
}

TEST(Utf8, APeersWordsShowEveryByteAndHideNothing) {
    using namespace std::string_literals;
    // The `s` suffix keeps the length; as a plain C string the input would end at \0.
    EXPECT_EQ(peer_text("HTTP/1.1 403 \0\1garbage\x1b[2J\r"s), "HTTP/1.1 403 \\x00\\x01garbage\\x1b[2J\\x0d");
    EXPECT_EQ(peer_text("caf\xe9 \xc3\x28 中"), "caf\\xe9 \\xc3( 中");
    EXPECT_EQ(peer_text("admin\u202Etxt.exe\u200B\u0085"), "admin\\u{202e}txt.exe\\u{200b}\\u{85}");
    EXPECT_EQ(peer_text("中文abc", 3), "中文a…");
    EXPECT_EQ(peer_text("abc", 3), "abc");
    EXPECT_EQ(CoreError("").chain(), "unexplained failure");
    EXPECT_EQ(CoreError(" ", std::make_error_code(std::errc::broken_pipe)).chain(), "Broken pipe");
}

TEST(Base64, ReadsOnlyTheCanonicalForm) {
    for (const std::string bytes : {"", "f", "fo", "foo", "\xFF\xFE\xFD\xFC"}) {
        EXPECT_EQ(*base64_decode(base64_encode(bytes)), bytes);
    }
    EXPECT_EQ(base64_encode("fo"), "Zm8=");
    // "Zm9=" has the length and padding of "Zm8=", but its last digit sets a bit beyond the two
    // decoded bytes.
    for (const char* text : {"Zm8", "Zm9=", "Z===", "Zm8=Zm8=", "Zm 8", "=="})
        EXPECT_FALSE(base64_decode(text)) << text;
}

TEST(Clock, Rfc3339HasAsManyDigitsAsItNeeds) {
    EXPECT_EQ(rfc3339(WallTime(86'400s)), "1970-01-02T00:00:00+00:00");
    EXPECT_EQ(rfc3339(WallTime(1s + 50ms)), "1970-01-01T00:00:01.050+00:00");
}

}  // namespace
}  // namespace tessaron
