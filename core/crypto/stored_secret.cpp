/*
 * Turns secrets into prefixed text for storage and back. The prefix alone decides whether a stored
 * text is decrypted or returned unchanged; after it, decoding, length, authentication and encoding
 * are checked in that order, each with its own message.
 */
#include "crypto/stored_secret.h"

#include "base/base64.h"
#include "base/utf8.h"

namespace tessaron {
namespace {

constexpr std::string_view prefix = "enc:v1:";

}  // namespace

bool is_encrypted_secret(std::string_view stored) {
    return stored.starts_with(prefix);
}

std::string encrypt_secret(const VaultKey& key, std::string_view plain) {
    return plain.empty() ? std::string() : fmt::format("{}{}", prefix, base64_encode(seal(key, plain)));
}

Result<Secret> decrypt_secret(const VaultKey& key, std::string_view stored) {
    if (!is_encrypted_secret(stored)) return Secret(stored);
    const std::string sealed =
        TRY(with_context(base64_decode(stored.substr(prefix.size())), "invalid encrypted payload base64"));
    // Catches 12 bytes or fewer; 13 to 27 bytes are refused by `unseal` and reported as a
    // mismatch.
    if (sealed.size() <= cipher_nonce_size) return fail("encrypted payload too short");
    auto plain = unseal(key, sealed);
    if (!plain) return fail("decryption failed: vault key mismatch or tampered data");
    if (!is_utf8(plain->text())) return fail("decrypted secret is not utf-8");
    return *std::move(plain);
}

}  // namespace tessaron
