/*
 * Checks `encode_terminal_input` against exact bytes for legacy encodings, a character that Big5
 * lacks, and labels that leave text as UTF-8.
 */
#include "base/encoding.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

TEST(Encoding, FollowsTheWebsLabelsAndEncoders) {
    const struct {
        const char *label, *text, *bytes;
    } cases[] = {
        {" GBK ", "a中€", "a\xD6\xD0\x80"},
        {"gb18030", "中", "\xD6\xD0"},
        {"big5", "中😀", "\xA4\xA4&#128512;"},
        {"latin1", "€é", "\x80\xE9"},
        {"shift_jis", "あ\x7F\x1A\\", "\x82\xA0\x7F\x1A\\"},
        {"euc-kr", "한", "\xC7\xD1"},
        {"utf-16le", "中", "中"},
        {"no such label", "中", "中"},
        {"", "中", "中"},
    };
    // The label is printed on failure, since all rows share this one expectation.
    for (const auto& [label, text, bytes] : cases) EXPECT_EQ(encode_terminal_input(text, label), bytes) << label;
}

}  // namespace
}  // namespace tessaron
