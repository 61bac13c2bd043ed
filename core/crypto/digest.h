#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// The 32 raw bytes; `hex_encode` and `base64_encode` make text of them.
std::string sha256(std::string_view bytes);

/// Takes a time that depends on the lengths alone.
bool constant_time_equals(std::string_view left, std::string_view right);

}  // namespace tessaron
