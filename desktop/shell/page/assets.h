#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tessaron {

/// A file of the front end, as the program holds it.
struct CompressedAsset {
    std::string_view path;  ///< with a leading "/"
    std::string_view content_type;
    size_t size;  ///< before compression
    std::string_view brotli;
};

struct Asset {
    std::string_view content_type;
    std::string bytes;
};

/// Tries the path, then with ".html", then with "/index.html", and last the page itself. A damaged asset counts as
/// missing.
std::optional<Asset> find_asset(std::span<const CompressedAsset> assets, std::string_view path);

}  // namespace tessaron
