#pragma once

#include <string_view>

// The record files of the data folder.

namespace tessaron {

inline constexpr std::string_view hosts_file = "hosts.json";
inline constexpr std::string_view snippets_file = "snippets.json";
inline constexpr std::string_view known_hosts_file = "known_hosts.json";
inline constexpr std::string_view settings_file = "settings.json";

}  // namespace tessaron
