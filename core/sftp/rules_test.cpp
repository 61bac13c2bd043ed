#include <gtest/gtest.h>

#include "base/utf8.h"
#include "sftp/changes.h"
#include "sftp/contents.h"
#include "sftp/local_changes.h"
#include "sftp/local_names.h"
#include "sftp/remote_path.h"

namespace tessaron::sftp {
namespace {

using namespace std::string_view_literals;
using Cases = std::initializer_list<std::pair<std::string_view, std::string_view>>;

template <class T>
std::string outcome(const Result<T>& result) {
    if (!result) return result.error().chain();
    if constexpr (std::is_void_v<T>) {
        return "ok";
    } else {
        return fmt::to_string(*result);
    }
}

TEST(RemotePath, IsNormalisedOrRefused) {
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
    EXPECT_EQ(outcome(validate_remote_target("/./")), "refusing destructive delete on '/'");
    EXPECT_EQ(join_remote_path("", "/etc"), "/etc");
    EXPECT_EQ(join_remote_path("//", "x"), "/x");
}

TEST(LocalNames, WindowsRule) {
    for (const auto name : {"", "..", "a/b", "a\\b", "a:b", "a.", "a ", "a?", "a\tb", "a\u0085"}) {
        EXPECT_EQ(outcome(check_windows_file_name(name)),
                  fmt::format("unsafe or invalid entry name: '{}'", peer_text(name)));
    }
    for (const auto name : {"CON", "nul.txt", "Com7", "lpt3.tar.gz"}) {
        EXPECT_EQ(outcome(check_windows_file_name(name)),
                  fmt::format("reserved Windows device name not allowed: '{}'", name));
    }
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
    for (const auto path : {"/", "//", ".", "..", "/bin", "/lib/", " /etc ", "/usr/.", "/usr/share/..", "/etc/../bin",
                            "/ETC", "C:", "c:\\", "c:\\program files (x86)", "\\\\server\\share"}) {
        EXPECT_TRUE(is_protected_local_path(path)) << path;
    }
    for (const auto path : {"/tmp/x", "/var/log", "/tmp/a\\", "no-such-relative", "no/such/../relative"}) {
        EXPECT_FALSE(is_protected_local_path(path)) << path;
    }
}

TEST(ChmodMode, IsOctal) {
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
    EXPECT_EQ(decode_remote_text("\xFF\xFE\x2D\x4E", "gbk"), "中");
    EXPECT_EQ(decode_remote_text("\xEF\xBB\xBF中", "gbk"), "中");
    EXPECT_EQ(decode_remote_text("\xEF\xBB\xBF中", "utf-8"), "\uFEFF中");
    EXPECT_EQ(decode_remote_text("\x80", "latin1"), "€");
    EXPECT_EQ(decode_remote_text("a\x82", "shift_jis"), "a\uFFFD");
}

}  // namespace
}  // namespace tessaron::sftp
