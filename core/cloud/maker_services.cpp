/*
 * Builds the service addresses from the product constants, or puts the same paths on another
 * origin when one is given.
 */
#include "cloud/maker_services.h"

#include <fmt/format.h>

#include "base/product.h"

namespace tessaron::cloud {
namespace {

std::string_view origin_of(std::string_view url) {
    return url.substr(0, url.find('/', url.find("//") + 2));
}

}  // namespace

MakerServices maker_services(const std::optional<std::string>& origin) {
    // A given origin must have no final slash, because the paths appended below start with one.
    const std::string site = origin.value_or(std::string(maker_site()));
    const std::string_view api_origin = origin_of(product::release_api_url);
    const std::string_view repository_path = product::release_api_url.substr(api_origin.size());
    return {
        .account_auth_base_url = site + "/auth",
        .feedback_api_base_url = site + "/api/v1/inquiry/feedback",
        .device_ping_url = site + "/api/v1/inquiry/device-ping",
        .manifest_url = site + "/downloads/tessaron/latest.json",
        .releases_api_url = fmt::format("{}{}/releases", origin.value_or(std::string(api_origin)), repository_path),
    };
}

std::string_view maker_site() {
    return origin_of(product::website_url);
}

std::string user_agent() {
    return fmt::format("{}/{}", product::name, product::version);
}

}  // namespace tessaron::cloud
