/*
 * Decides which offered links may be shown and which release file suits the installation. Both
 * choices work on text alone and ask no server.
 */
#include "cloud/release_links.h"

#include "base/product.h"
#include "base/text.h"
#include "cloud/maker_services.h"

namespace tessaron::cloud {
namespace {

struct AssetRule {
    std::string_view ending;
    bool needs_x64 = false;
};

// Order is preference: x64 names come first, then names that do not say. Both tables must keep the
// same length, since choose_release_asset picks one with a conditional expression, which needs
// arrays of one type.
constexpr AssetRule portable_rules[] = {
    {"-portable.exe", true}, {"-setup.exe", true}, {".msi", true}, {"-portable.exe"}, {"-setup.exe"}, {".exe"},
};
constexpr AssetRule installed_rules[] = {
    {"-setup.exe", true}, {".msi", true}, {"-portable.exe", true}, {"-setup.exe"}, {".msi"}, {".exe"},
};

// Expects a lower-case name.
bool is_x64_asset_name(std::string_view name) {
    return name.contains("amd64") || name.contains("x86_64") || name.contains("x64");
}

/// As a browser reads them: it takes "%2e" for a dot and a backslash for a slash, and drops control characters.
bool may_have_dot_segments(std::string_view url) {
    if (std::ranges::any_of(url, [](unsigned char c) { return c < ' ' || c == '\\'; })) return true;
    // Dots after "?" or "#" do not change the path, so they are cut off before the check.
    const std::string path = replace_all(ascii_lower(url.substr(0, url.find_first_of("?#"))), "%2e", ".");
    return std::ranges::any_of(split(path, "/"), [](auto segment) { return segment == "." || segment == ".."; });
}

}  // namespace

std::string allowed_url_or(std::string_view url, std::string_view fallback) {
    url = trim(url);
    // The added slash ends the host or repository name, so a longer name that merely begins alike
    // does not match.
    const auto is_under = [&](std::string_view root) { return url.starts_with(std::string(root) + '/'); };
    const bool allowed = (is_under(maker_site()) || is_under(product::repository_url)) && !may_have_dot_segments(url);
    return std::string(allowed ? url : fallback);
}

const RemoteAsset* choose_release_asset(const std::vector<RemoteAsset>& assets, bool portable) {
    // Rules form the outer loop, so a better rule beats an earlier asset. The pointer returned
    // points into `assets`.
    for (const AssetRule& rule : portable ? portable_rules : installed_rules) {
        for (const RemoteAsset& asset : assets) {
            const std::string name = ascii_lower(asset.name);
            if (name.ends_with(rule.ending) && (!rule.needs_x64 || is_x64_asset_name(name))) return &asset;
        }
    }
    return nullptr;
}

}  // namespace tessaron::cloud
