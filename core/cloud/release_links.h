#pragma once

#include "base/record.h"

// Which of the links that an update source offers are shown to the user.

namespace tessaron::cloud {

struct RemoteAsset {
    std::string name;
    std::string browser_download_url;
    std::string url;
    uint64_t size = 0;

    void keys(auto& key) {
        key("name", name, json::required);
        key("browser_download_url", browser_download_url);
        key("url", url);
        key("size", size);
    }
};

/// The trimmed `url` if a browser would stay on the maker's site or in the project's repository, else `fallback`.
std::string allowed_url_or(std::string_view url, std::string_view fallback);

/// The file that suits this kind of installation best; null when none does.
const RemoteAsset* choose_release_asset(const std::vector<RemoteAsset>& assets, bool portable);

}  // namespace tessaron::cloud
