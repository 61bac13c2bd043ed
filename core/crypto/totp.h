#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace tessaron {

/// The six-digit code of RFC 6238 (HMAC-SHA-1, 30 seconds). `secret` is base32, or a provisioning URI that holds it.
Result<std::string> totp_code(std::string_view secret, uint64_t unix_seconds);

}  // namespace tessaron
