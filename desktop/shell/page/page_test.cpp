/*
 * Checks the order in which asset paths are tried, and that near misses of the allowed addresses
 * and labels are refused.
 */
#include <gtest/gtest.h>

#include "page/access.h"
#include "page/assets.h"

namespace tessaron {
namespace {

TEST(Assets, LookupFallsThroughToThePage) {
    // The explicit length keeps the zero byte, at which a view made from a plain C string would
    // end.
    constexpr std::string_view letter_x{"\x0B\x00\x80x\x03", 5};
    // Each content type names its entry, so a case can tell which one was found. /b matches two
    // entries, and the ".html" one must win.
    constexpr CompressedAsset assets[] = {
        {"/index.html", "page", 1, letter_x},     {"/a.js", "exact", 1, letter_x},
        {"/b.html", "extension", 1, letter_x},    {"/b/index.html", "shadowed", 1, letter_x},
        {"/c/index.html", "folder", 1, letter_x}, {"/damaged.js", "damaged", 1, "not brotli"},
    };
    const std::pair<const char*, const char*> cases[] = {
        {"/a.js", "exact"}, {"/b", "extension"},     {"/c", "folder"},
        {"/", "page"},      {"/damaged.js", "page"}, {"/../../etc/passwd", "page"},
    };
    for (const auto& [path, expected] : cases) {
        const auto asset = find_asset(assets, path);
        // Stops the test here, since the lines below dereference the asset.
        ASSERT_TRUE(asset) << path;
        EXPECT_EQ(asset->content_type, expected) << path;
        EXPECT_EQ(asset->bytes, "x");
    }
}

TEST(Access, LookAlikesAreRefused) {
    EXPECT_TRUE(is_own_page("tessaron://localhost/index.html?mode=sftp"));
    for (const char* url :
         {"tessaron://localhost.evil/", "tessaron://localhost@evil/", "blob:tessaron://localhost/1"}) {
        EXPECT_FALSE(is_own_page(url)) << url;
    }
    for (const char* label : {"main", "sftp-main", "sftp-"}) EXPECT_TRUE(may_use_shell(label)) << label;
    // "main" must match whole, whereas "sftp-" is a prefix that needs its hyphen.
    for (const char* label : {"main2", "sftp", ""}) EXPECT_FALSE(may_use_shell(label)) << label;
    for (const char* url : {"HTTPS://a", "http://a", "mailto:a@b", "tel:1"}) EXPECT_TRUE(may_open_url(url)) << url;
    // A leading space is not trimmed, so it defeats the prefix.
    for (const char* url : {"file:///", "ftp://a", " http://a", "/etc"}) EXPECT_FALSE(may_open_url(url)) << url;
}

}  // namespace
}  // namespace tessaron
