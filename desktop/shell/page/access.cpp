/*
 * Decides by prefix or exact label what a page may do.
 */
#include "page/access.h"

#include <algorithm>
#include <array>

#include "base/text.h"

namespace tessaron {

bool is_own_page(std::string_view url) {
    return url.starts_with(page_root);
}

bool may_use_shell(std::string_view window_label) {
    return window_label == "main" || window_label.starts_with("sftp-");
}

bool may_open_url(std::string_view url) {
    constexpr std::array prefixes{"mailto:", "tel:", "http://", "https://"};
    const std::string folded = ascii_lower(url);
    return std::ranges::any_of(prefixes, [&](const char* prefix) { return folded.starts_with(prefix); });
}

}  // namespace tessaron
