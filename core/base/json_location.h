#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tessaron::json {

/// "at line 3 column 14", for the point after the first `offset` bytes.
std::string describe_position(std::string_view text, size_t offset);

/// Where a value of the well-formed `text` ends. `path` holds its position in each container, innermost first.
size_t end_of_value(std::string_view text, std::span<const size_t> path);

}  // namespace tessaron::json
