#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "crypto/secret.h"

// AES-256-GCM, and its keys.

namespace tessaron {

inline constexpr size_t cipher_key_size = 32;
inline constexpr size_t cipher_nonce_size = 12;
inline constexpr size_t cipher_tag_size = 16;
inline constexpr size_t passphrase_salt_size = 16;

struct CipherKey {
    Secret bytes;  ///< `cipher_key_size` of them
};

/// Argon2id with 19 MiB and two passes: some tens of milliseconds, so keep it off the async threads.
CipherKey derive_passphrase_key(std::string_view passphrase, std::string_view salt);

/// A fresh nonce, the ciphertext and the tag, in one.
std::string seal(const CipherKey& key, std::string_view plain);

/// None when the key is another or a byte was changed.
std::optional<Secret> unseal(const CipherKey& key, std::string_view sealed);

}  // namespace tessaron
