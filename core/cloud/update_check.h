#pragma once

#include "base/record.h"
#include "base/task.h"
#include "cloud/maker_services.h"

namespace tessaron::cloud {

struct UpdateCheckResult {
    std::string current_version;
    std::string latest_version;
    bool has_update = false;
    bool mandatory_upgrade = false;
    std::optional<std::string> min_supported_version;
    std::string release_url;
    std::string release_name;
    std::string release_notes;
    std::string published_at;
    std::string source;
    std::string channel;
    std::string asset_url;
    std::string asset_name;
    uint64_t asset_size = 0;

    void keys(auto& key) {
        key("currentVersion", current_version);
        key("latestVersion", latest_version);
        key("hasUpdate", has_update);
        key("mandatoryUpgrade", mandatory_upgrade);
        key("minSupportedVersion", min_supported_version);
        key("releaseUrl", release_url);
        key("releaseName", release_name);
        key("releaseNotes", release_notes);
        key("publishedAt", published_at);
        key("source", source);
        key("channel", channel);
        key("assetUrl", asset_url);
        key("assetName", asset_name);
        key("assetSize", asset_size);
    }
};

/// Asks the maker's manifest, then the public release list unless the manifest has an update. Any channel but "beta" is
/// the stable one. It only finds links: nothing is downloaded or installed.
Task<UpdateCheckResult> run_update_check(const MakerServices& services, std::string_view channel, bool portable);

}  // namespace tessaron::cloud
