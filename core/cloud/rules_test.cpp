/*
 * Checks the text rules of the cloud code by example: version order, permitted links, the choice
 * of release file, sync addresses and query parameters. No test here uses the network.
 */
#include <gmock/gmock.h>

#include "base/product.h"
#include "cloud/maker_services.h"
#include "cloud/oauth.h"
#include "cloud/release_links.h"
#include "cloud/sync.h"
#include "cloud/version.h"

namespace tessaron::cloud {
namespace {

// The list is in rising order, so comparing the indices gives the expected answer for every pair,
// both ways round and with itself.
TEST(Versions, RiseInThisOrder) {
    const std::vector<std::string_view> rising = {
        "0.9.1",        "v0.10",         "1.2.3-01",     "1.2.3-1", "1.2.3-9",      "1.2.3-alpha", "1.2.3-beta",
        "1.2.3-beta.2", "1.2.3-beta.10", "1.2.3-beta.x", "1.2.3",   " V1.2.4+a-b ", "nightly",
    };
    for (size_t i = 0; i < rising.size(); ++i) {
        for (size_t j = 0; j < rising.size(); ++j) {
            EXPECT_EQ(compare_versions(rising[i], rising[j]), i <=> j) << rising[i] << " and " << rising[j];
        }
    }
    // A missing third part counts as 0, and what follows "+" is ignored.
    EXPECT_TRUE(compare_versions("v1.2+build7", "1.2.0") == 0);
    // As text, "1.10" sorts before "1.9" because "1" comes before "9"; as numbers it would be the
    // other way round.
    EXPECT_TRUE(compare_versions("1.10.0.0", "1.9.0") < 0) << "four parts are only text";
}

TEST(ReleaseLinks, StayOnTheTwoSites) {
    const std::string site(maker_site());
    const std::string repository(product::repository_url);
    // Dots inside a name, or in the query, are no step up.
    for (const std::string& url : {site + "/a..b/c.exe", site + "/?next=/../", repository + "/releases/v1"}) {
        EXPECT_EQ(allowed_url_or(" " + url + "\n", "refused"), url);
    }
    // Covers a longer host, a host after "@", plain http, a repository with a longer name, and
    // steps up in several spellings. substr(5) drops "https" and keeps the rest.
    for (const std::string& url :
         {site + ".evil.example/", site + "@evil.example/", "http" + site.substr(5) + "/", repository + "-fork/a",
          repository + "/../../evil/x", repository + "/%2E%2e/x", repository + "/..\\x", repository + "/.\t./x"}) {
        EXPECT_EQ(allowed_url_or(url, "refused"), "refused") << url;
    }
}

TEST(ReleaseLinks, ChooseTheFileForTheInstallation) {
    struct Case {
        std::vector<RemoteAsset> assets;
        std::string_view installed, portable;
    };
    // In the second case an x64 .msi beats an arm64 setup. In the third, only the installed table
    // takes a .msi without an x64 mark, so portable finds nothing.
    for (const auto& [assets, installed, portable] : std::vector<Case>{
             {{{"a-x64-portable.exe"}, {"a-X64-Setup.exe"}}, "a-X64-Setup.exe", "a-x64-portable.exe"},
             {{{"a-arm64-setup.exe"}, {"a-amd64.msi"}}, "a-amd64.msi", "a-amd64.msi"},
             {{{"a-arm64.msi"}, {"a.zip"}}, "a-arm64.msi", "none"},
         }) {
        const auto name = [](const RemoteAsset* asset) { return asset ? asset->name : "none"; };
        EXPECT_EQ(name(choose_release_asset(assets, false)), installed);
        EXPECT_EQ(name(choose_release_asset(assets, true)), portable);
    }
}

TEST(SyncUrl, JoinsTheEndpointAndTheFileName) {
    const auto url = [](auto... parts) { return sync_remote_url(parts...).value_or("refused"); };
    EXPECT_EQ(url(" https://h/dav// ", " /sub/f.json"), "https://h/dav/sub/f.json");
    // A name that could leave the folder, or that adds a query or fragment, is replaced by the
    // default file name.
    for (const std::string_view outside : {"../f.json", "%2E%2e/f.json", "f.json?x=../", "a#b"}) {
        EXPECT_EQ(url("http://h", outside), "http://h/tessaron-vault-e2ee.json") << outside;
    }
    // An endpoint ending in .json already names the file, so the file name is ignored.
    EXPECT_EQ(url("https://h/mine.json", "f.json"), "https://h/mine.json");
    EXPECT_EQ(url("HTTPS://h", "f.json"), "refused");
}

TEST(QueryParam, IsTheFirstValueThatIsNotEmpty) {
    // The bare "code" and the empty "code=" are passed over, and the value comes back still
    // encoded.
    EXPECT_EQ(url_query_param("http://h/?code&code=&code=a%2F=&state=x", "code"), "a%2F=");
    EXPECT_EQ(url_query_param("http://h/?a=1#&code=x", "code"), std::nullopt);
    EXPECT_EQ(url_query_param("code=x", "code"), std::nullopt);
}

}  // namespace
}  // namespace tessaron::cloud
