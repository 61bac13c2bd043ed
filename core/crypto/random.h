#pragma once

#include <string>

namespace tessaron {

/// From the system's random source.
std::string random_bytes(size_t count);

/// 32 random bytes as 64 lower-case hexadecimal digits.
std::string random_hex_token();

}  // namespace tessaron
