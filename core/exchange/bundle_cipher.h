#pragma once

#include "crypto/cipher.h"

// Text under a passphrase: "pwenc:v2:" and the base64 of the salt and what `seal` gives. Deriving the key blocks.

namespace tessaron {

Result<std::string> encrypt_with_passphrase(std::string_view plain, std::string_view passphrase);

/// Also reads "pwenc:v1:", which earlier versions wrote with a weaker key derivation.
Result<Secret> decrypt_bundle_payload(std::string_view value, std::string_view passphrase);

}  // namespace tessaron
