/*
 * Holds the one target name under which the SSH code logs.
 */
#pragma once

#include <string_view>

namespace tessaron::ssh {

inline constexpr std::string_view log_target = "tessaron_core::ssh";

}  // namespace tessaron::ssh
