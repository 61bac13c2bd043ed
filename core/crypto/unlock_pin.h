#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// The verifier of the app-lock PIN: "argon2pin:v1:<salt>:<hash>". Both calls are slow on purpose.

namespace tessaron {

Result<std::string> hash_unlock_pin(std::string_view pin);

/// False for a malformed verifier too.
bool verify_unlock_pin(std::string_view pin, std::string_view verifier);

}  // namespace tessaron
