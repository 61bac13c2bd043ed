#pragma once

#include "crypto/vault_key.h"

// Secrets at rest: "enc:v1:" and the base64 of what `seal` gives.

namespace tessaron {

bool is_encrypted_secret(std::string_view stored);

/// The empty text stays empty.
std::string encrypt_secret(const VaultKey& key, std::string_view plain);

/// A text without the prefix dates from before encryption, and comes back as it is.
Result<Secret> decrypt_secret(const VaultKey& key, std::string_view stored);

}  // namespace tessaron
