/*
 * Finds out whether a newer release exists by asking up to two sources and bringing both into one
 * result shape. Each source is fetched as text by http_get_text, parsed into its own struct and
 * then passed through complete, which compares versions and picks the asset. The manifest comes
 * first and ends the check if it has an update; otherwise the release list is asked, and its
 * answer is used only if it is newer or the manifest gave none. An empty Answer means that a
 * source replied but named nothing usable, which is kept apart from a failed request.
 */
#include "cloud/update_check.h"

#include "base/clock.h"
#include "base/product.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cloud/release_links.h"
#include "cloud/version.h"
#include "http/client.h"

namespace tessaron::cloud {
namespace {

using Text = std::optional<std::string>;
using Answer = std::optional<UpdateCheckResult>;

// Several facts can arrive under either of two keys, such as version and tag_name, or notes and
// body. Both are read here, and the order of preference is set by the first_of calls in version_of
// and result_from_manifest.
struct DomesticManifest {
    Text version, tag_name, beta_version, min_supported_version;
    Text release_url, html_url, beta_release_url;
    Text release_name, notes, body, published_at, published_at_alias;
    std::vector<RemoteAsset> assets;

    void keys(auto& key) {
        key("version", version);
        key("tag_name", tag_name);
        key("betaVersion", beta_version);
        key("minSupportedVersion", min_supported_version);
        key("releaseUrl", release_url);
        key("html_url", html_url);
        key("betaReleaseUrl", beta_release_url);
        key("releaseName", release_name);
        key("notes", notes);
        key("body", body);
        key("publishedAt", published_at);
        key("published_at", published_at_alias);
        key("assets", assets);
    }
};

struct GithubRelease {
    Text tag_name, name, html_url, body, published_at;
    bool draft = false;
    std::vector<RemoteAsset> assets;

    void keys(auto& key) {
        key("tag_name", tag_name);
        key("name", name);
        key("html_url", html_url);
        key("body", body);
        key("published_at", published_at);
        key("draft", draft);
        key("assets", assets);
    }
};

struct Wanted {
    bool beta;
    bool portable;
};

/// The first of the texts that is present, trimmed.
std::string first_of(std::initializer_list<Text> texts) {
    const auto found = std::ranges::find_if(texts, &Text::has_value);
    return found == texts.end() ? "" : std::string(trim(**found));
}

// Name and size are filled in only once a link has been accepted, so a result without an asset_url
// never describes an asset. A blank browser_download_url gives way to the asset's plain url.
void offer_asset(UpdateCheckResult& result, const RemoteAsset* asset) {
    if (!asset) return;
    result.asset_url = allowed_url_or(non_blank(asset->browser_download_url).value_or(asset->url), "");
    if (result.asset_url.empty()) return;
    result.asset_name = asset->name;
    result.asset_size = asset->size;
}

/// Adds what follows from the words of a source. One that names no version has not answered.
Answer complete(UpdateCheckResult result, const std::vector<RemoteAsset>& assets, Wanted wanted) {
    result.latest_version = std::string(normalize_version(result.latest_version));
    if (result.latest_version.empty()) return std::nullopt;
    result.current_version = normalize_version(product::version);
    const auto is_newer = [&](std::string_view version) { return compare_versions(version, product::version) > 0; };
    // A running version below the minimum makes the upgrade mandatory, and that alone sets
    // has_update. With 1.9.0 running, a minimum of 2.0.0 and a latest of 1.9.0, both flags are
    // true although the latest version is not newer.
    result.mandatory_upgrade = result.min_supported_version && is_newer(*result.min_supported_version);
    result.has_update = result.mandatory_upgrade || is_newer(result.latest_version);
    if (result.release_name.empty()) result.release_name = "v" + result.latest_version;
    result.channel = wanted.beta ? "beta" : "stable";
    offer_asset(result, choose_release_asset(assets, wanted.portable));
    return result;
}

// The beta version is taken only on the beta channel and only if it is not behind the stable one;
// a tie goes to beta. With stable 1.4.0, a beta of 1.5.0 is chosen and a beta of 1.3.0 is passed
// over. If no stable version is named, the beta is measured against 0.0.0.
std::string version_of(const DomesticManifest& manifest, bool beta) {
    const std::string stable = first_of({manifest.version, manifest.tag_name});
    const bool takes_beta = beta && manifest.beta_version &&
                            compare_versions(*manifest.beta_version, stable.empty() ? "0.0.0" : stable) >= 0;
    return takes_beta ? *manifest.beta_version : stable;
}

// The beta page is considered only on the beta channel, as an empty Text makes first_of move on to
// the general links. A blank minimum version becomes an absent one, so complete does not treat it
// as a requirement.
Answer result_from_manifest(const DomesticManifest& manifest, Wanted wanted) {
    const std::string page =
        first_of({wanted.beta ? manifest.beta_release_url : Text(), manifest.release_url, manifest.html_url});
    return complete({.latest_version = version_of(manifest, wanted.beta),
                     .min_supported_version = non_blank(normalize_version(manifest.min_supported_version.value_or(""))),
                     .release_url = allowed_url_or(page, product::website_url),
                     .release_name = first_of({manifest.release_name}),
                     .release_notes = first_of({manifest.notes, manifest.body}),
                     .published_at = first_of({manifest.published_at, manifest.published_at_alias}),
                     .source = "maker"},
                    manifest.assets, wanted);
}

// The release's name stands in for its version if there is no tag. No minimum version is set here,
// so an answer from this source never makes an upgrade mandatory.
Answer result_from_github_release(const GithubRelease& release, Wanted wanted) {
    return complete({.latest_version = first_of({release.tag_name, release.name}),
                     .release_url = allowed_url_or(release.html_url.value_or(""), product::releases_url),
                     .release_name = first_of({release.name}),
                     .release_notes = first_of({release.body}),
                     .published_at = first_of({release.published_at}),
                     .source = "github"},
                    release.assets, wanted);
}

Task<std::string> http_get_text(std::string url, std::string accept) {
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    auto response = co_await http::send(
        {.url = std::move(url), .headers = {{"Accept", accept}, {"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}}},
        {.user_agent = user_agent(), .connect_limit = 6s, .total_limit = 12s});
    if (!response) co_return fail("连不上更新服务器，请检查网络后再试");
    // These two statuses must be tested before the general check for 400 and above, which would
    // otherwise swallow them and lose the advice to wait.
    if (response->status == 403 || response->status == 429) co_return fail("检查太频繁，请稍后再试");
    if (response->status >= 400) co_return fail("更新服务器返回错误（{}）", response->status);
    const auto body = co_await response->read_all();
    if (!body) co_return fail("读取更新信息失败：{}", body.error());
    if (!is_utf8(*body)) co_return fail("读取更新信息失败：invalid UTF-8");
    std::string_view text = *body;
    while (text.starts_with(byte_order_mark)) text.remove_prefix(byte_order_mark.size());
    co_return std::string(text);
}

/// Fails only when the request does.
Task<Answer> ask_manifest(const MakerServices& services, Wanted wanted) {
    // The changing time in the query, together with the no-cache headers, keeps a cache from
    // answering with an old manifest.
    const std::string url = fmt::format("{}?t={}", services.manifest_url, unix_seconds());
    const std::string text = CO_TRY(co_await http_get_text(url, "application/json"));
    const auto manifest = json::from_text<DomesticManifest>(text);
    // Text that does not parse gives an empty answer, not a failure, so run_update_check can tell
    // a useless reply from a failed request.
    co_return manifest ? result_from_manifest(*manifest, wanted) : std::nullopt;
}

// The /latest address returns a single object and the list address an array. Wrapping the single
// release in a vector lets the caller search both alike.
Result<std::vector<GithubRelease>> read_releases(std::string_view text, bool is_list) {
    if (is_list) return json::from_text<std::vector<GithubRelease>>(text);
    return std::vector{TRY(json::from_text<GithubRelease>(text))};
}

Task<Answer> ask_release_list(const MakerServices& services, Wanted wanted) {
    const std::string url = services.releases_api_url + (wanted.beta ? "?per_page=10" : "/latest");
    const std::string text = CO_TRY(co_await http_get_text(url, "application/vnd.github+json"));
    const auto releases = CO_TRY(read_releases(text, wanted.beta));
    // Takes the first release that is not a draft, in the order the server sent them; versions are
    // not compared within the list.
    const auto published = std::ranges::find(releases, false, &GithubRelease::draft);
    co_return published != releases.end() ? result_from_github_release(*published, wanted) : std::nullopt;
}

}  // namespace

// The services are held by reference across both requests and must outlive the task.
Task<UpdateCheckResult> run_update_check(const MakerServices& services, std::string_view channel, bool portable) {
    const Wanted wanted{.beta = channel == "beta", .portable = portable};
    const Result<Answer> asked = co_await ask_manifest(services, wanted);
    const Answer manifest = asked.value_or(std::nullopt);
    if (manifest && manifest->has_update) co_return *manifest;

    const Answer listed = (co_await ask_release_list(services, wanted)).value_or(std::nullopt);
    // On equal versions the manifest's answer stays, since the list must be strictly newer to
    // replace it. A failed list request counts as no answer and does not spoil a good manifest.
    if (listed && (!manifest || compare_versions(listed->latest_version, manifest->latest_version) > 0)) {
        co_return *listed;
    }
    if (manifest) co_return *manifest;
    // Reached only if neither source gave an answer. The error shown is that of the manifest
    // request if it failed, else a general one; the list's own error is not passed on.
    co_return asked ? fail("检查更新失败，请稍后重试") : fail(asked.error());
}

}  // namespace tessaron::cloud
