/*
 * Checks the rules that accept, refuse or rewrite names, paths, modes and text coming from a
 * server or a user, before they are acted on. Most tests run a table of inputs through one
 * function and compare the result with the exact wording expected, so a changed message fails here
 * just as a changed rule does. The tests share no state and need no server: listing entries are
 * built by hand.
 */
#include <gtest/gtest.h>

#include "base/utf8.h"
#include "sftp/changes.h"
#include "sftp/contents.h"
#include "sftp/local_changes.h"
#include "sftp/local_names.h"
#include "sftp/remote_path.h"
#include "sftp/tree_walk.h"

namespace tessaron::sftp {
namespace {

using namespace std::string_view_literals;
using Cases = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Folds success and failure into one string, so that a table needs a single column for both. A
// failure gives its whole error chain, a void success "ok", and a number its decimal digits.
template <class T>
std::string outcome(const Result<T>& result) {
    if (!result) return result.error().chain();
    if constexpr (std::is_void_v<T>) {
        return "ok";
    } else {
        return fmt::to_string(*result);
    }
}

TEST(TreeWalk, ChangesOnlyFilesOfOneNameThatTheAccountOwns) {
    // No reason from `foreign_file` means the entry may be changed, which reads as "changed" here.
    const auto judged = [](std::string_view long_name, std::optional<uint32_t> owner, std::optional<uint32_t> account) {
        const NamedEntry entry{"f", std::string(long_name), Attributes{.user_id = owner}};
        return foreign_file(entry, account).value_or("changed");
    };
    constexpr std::string_view none = "the server does not show how many names it has";
    // The second field is the count of names. 18446744073709551615 is the largest 64-bit value and
    // is still reported as a count; the longer number overflows and, like 0 or a malformed line,
    // counts as not shown.
    for (const auto& [long_name, expected] : Cases{
             {"-rw-------    1 ops      ops          5 Jan  1 00:00 f", "changed"},
             {"-rwxr-xr-x+   1 ops ops 5 Jan  1 00:00 f", "changed"},
             {"-rw-r--r--    2 ops      ops          5 Jan  1 00:00 f",
              "it has 2 names, and another may be outside the tree"},
             {"-rw-r--r-- 18446744073709551615 ops ops 5 Jan 1 00:00 f",
              "it has 18446744073709551615 names, and another may be outside the tree"},
             {"-rw-r--r--    0 ops ops 5 Jan 1 00:00 f", none},
             {"", none},
             {"f", none},
             {"-rw-r--r-- x ops ops 5 Jan 1 00:00 f", none},
             {"-rw-r--r-- 99999999999999999999999 ops ops 5 f", none},
             {"?rw-r--r-- 1 ops ops 5 Jan 1 00:00 f", none},
             {"1 -rw-r--r-- ops ops 5 Jan 1 00:00 f", none},
         }) {
        EXPECT_EQ(judged(long_name, 1000, 1000), expected) << long_name;
    }
    // With a single name, only the owner decides. An id missing on either side is a refusal, never
    // a match.
    const std::string_view one = "-rw-r--r--    1 ops ops 5 Jan  1 00:00 f";
    EXPECT_EQ(judged(one, 33, 1000), "it belongs to another account (user id 33)");
    EXPECT_EQ(judged(one, std::nullopt, 1000), "the server does not show whether the account owns it");
    EXPECT_EQ(judged(one, 1000, std::nullopt), "the server does not show whether the account owns it");
}

TEST(RemotePath, IsNormalisedOrRefused) {
    // Only a segment that is exactly ".." is refused, so "..." and "..b" pass. The traversal
    // message quotes the text before trimming. The `sv` suffix keeps all three bytes of "a\0b";
    // without it the view would end at the NUL and the case would test "a".
    for (const auto& [text, expected] : Cases{
             {" /srv//www/./site/ ", "/srv/www/site"},
             {"a/b/", "a/b"},
             {"./", "."},
             {"/", "/"},
             {"/a/.../..b", "/a/.../..b"},
             {" a/../b", "path traversal segment '..' is not allowed in remote path ' a/../b'"},
             {"\u3000", "remote path cannot be empty"},
             {"C:\\x", "remote POSIX path cannot contain backslash"},
             {"a\0b"sv, "remote path contains NUL byte"},
         }) {
        EXPECT_EQ(outcome(validate_remote_path(text)), expected);
    }
    // "/./" normalises to "/" first, so another spelling of the root does not get past the check.
    EXPECT_EQ(outcome(validate_remote_target("/./")), "refusing destructive delete on '/'");
    EXPECT_EQ(join_remote_path("", "/etc"), "/etc");
    EXPECT_EQ(join_remote_path("//", "x"), "/x");
}

TEST(LocalNames, WindowsRule) {
    for (const auto name : {"", "..", "a/b", "a\\b", "a:b", "a.", "a ", "a?", "a\tb", "a\u0085"}) {
        EXPECT_EQ(outcome(check_windows_file_name(name)),
                  fmt::format("unsafe or invalid entry name: '{}'", peer_text(name)));
    }
    // Case does not matter, and the name counts up to its first dot: "lpt3.tar.gz" is still the
    // device.
    for (const auto name : {"CON", "nul.txt", "Com7", "lpt3.tar.gz"}) {
        EXPECT_EQ(outcome(check_windows_file_name(name)),
                  fmt::format("reserved Windows device name not allowed: '{}'", name));
    }
    // Near misses: a device name inside a longer word, two digits, or the digit 0.
    for (const auto name : {"icon.txt", "console", "com10", "COM0", ".hidden", "报告"}) {
        EXPECT_EQ(outcome(check_windows_file_name(name)), "ok");
    }
}

TEST(LocalNames, StayInTheirFolder) {
    for (const auto folder : {"/srv", "/srv/", "/srv//", "/", ".", ""}) {
        EXPECT_TRUE(ensure_within_dir(folder, "x")) << folder;
        for (const auto name : {"..", "../x", "/x", ""}) EXPECT_FALSE(ensure_within_dir(folder, name)) << name;
    }
}

// Asked of the guard alone, so that a fault in it deletes nothing.
TEST(LocalDelete, KnowsTheProtectedFolders) {
    // Spaces, letter case, trailing slashes and dot segments do not hide a folder: "/usr/share/.."
    // is judged as "/usr" and "/etc/../bin" as "/bin".
    for (const auto path : {"/", "//", ".", "..", "/bin", "/lib/", " /etc ", "/usr/.", "/usr/share/..", "/etc/../bin",
                            "/ETC", "C:", "c:\\", "c:\\program files (x86)", "\\\\server\\share"}) {
        EXPECT_TRUE(is_protected_local_path(path)) << path;
    }
    for (const auto path : {"/tmp/x", "/var/log", "/tmp/a\\", "no-such-relative", "no/such/../relative"}) {
        EXPECT_FALSE(is_protected_local_path(path)) << path;
    }
}

TEST(ChmodMode, IsOctal) {
    // The text is read as octal and printed in decimal: 644 is 6*64 + 4*8 + 4 = 420. 10000 is
    // 4096, one above the limit of 7777, which is 4095.
    for (const auto& [text, expected] : Cases{
             {" +644 ", "420"},
             {"4755", "2541"},
             {" ", "chmod mode cannot be empty"},
             {" 9", "invalid octal mode:  9: invalid digit found in string"},
             {"+", "invalid octal mode: +: invalid digit found in string"},
             {"777777777777", "invalid octal mode: 777777777777: number too large to fit in target type"},
             {"10000", "chmod mode must be <= 7777"},
         }) {
        EXPECT_EQ(outcome(parse_chmod_mode(text)), expected);
    }
}

TEST(RemoteText, IsDecodedByMarkLabelOrGuess) {
    EXPECT_EQ(decode_remote_text("\xD6\xD0\xCE\xC4", "gbk"), "中文");
    EXPECT_EQ(decode_remote_text("\xD6\xD0\xCE\xC4", ""), "中文");
    // A byte order mark outranks the label: FF FE makes the rest UTF-16 little-endian despite
    // "gbk".
    EXPECT_EQ(decode_remote_text("\xFF\xFE\x2D\x4E", "gbk"), "中");
    EXPECT_EQ(decode_remote_text("\xEF\xBB\xBF中", "gbk"), "中");
    // Under its own label the UTF-8 mark stays in the text, while the line above drops it.
    EXPECT_EQ(decode_remote_text("\xEF\xBB\xBF中", "utf-8"), "\uFEFF中");
    // "latin1" is read as windows-1252, as the web's encoding rules have it; strict Latin-1 would
    // give a control character.
    EXPECT_EQ(decode_remote_text("\x80", "latin1"), "€");
    // A lead byte with nothing after it becomes the replacement character instead of failing the
    // whole text.
    EXPECT_EQ(decode_remote_text("a\x82", "shift_jis"), "a\uFFFD");
}

}  // namespace
}  // namespace tessaron::sftp
