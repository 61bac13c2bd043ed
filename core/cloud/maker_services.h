#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaron::cloud {

/// What the maker's services call this product.
inline constexpr std::string_view app_key = "tessaron";

/// Every address that the program asks of its own accord.
struct MakerServices {
    std::string account_auth_base_url;
    std::string feedback_api_base_url;
    std::string device_ping_url;
    std::string manifest_url;
    std::string releases_api_url;
};

/// The addresses of product.json, or the same paths at `origin`.
MakerServices maker_services(const std::optional<std::string>& origin);

/// The scheme and host of the maker's site, without a final slash.
std::string_view maker_site();

/// "Tessaron/<version>"
std::string user_agent();

}  // namespace tessaron::cloud
