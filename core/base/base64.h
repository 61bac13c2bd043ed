#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace tessaron {

/// The standard alphabet, padded, without line breaks.
std::string base64_encode(std::string_view bytes);

/// Accepts only what `base64_encode` writes.
Result<std::string> base64_decode(std::string_view text);

/// Two lower-case digits a byte.
std::string hex_encode(std::string_view bytes);

}  // namespace tessaron
