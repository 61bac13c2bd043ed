#pragma once

#include <string_view>

// What a page may do.

namespace tessaron {

inline constexpr std::string_view page_scheme = "tessaron";
/// Where the embedded front end is served.
inline constexpr std::string_view page_root = "tessaron://localhost/";

/// Only such a page is ever shown, and only its calls are served.
bool is_own_page(std::string_view url);

/// Whether the window with this label is granted the shell's operations.
bool may_use_shell(std::string_view window_label);

/// Whether a page may have the system open this address.
bool may_open_url(std::string_view url);

}  // namespace tessaron
