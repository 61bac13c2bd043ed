#pragma once

#include <compare>
#include <string_view>

namespace tessaron::cloud {

/// Without white space and the leading "v".
std::string_view normalize_version(std::string_view text);

/// The order of semantic versions, where the patch number may be missing. If either text is no such version, the two
/// are compared byte by byte.
std::strong_ordering compare_versions(std::string_view left, std::string_view right);

}  // namespace tessaron::cloud
