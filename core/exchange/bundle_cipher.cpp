/*
 * Seals text under a passphrase and opens it again, with the salt stored in front of the sealed
 * bytes so that the key can be derived anew. New text gets the current prefix; the prefix of a
 * stored value chooses the key derivation when it is read.
 */
#include "exchange/bundle_cipher.h"

#include "base/base64.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/digest.h"
#include "crypto/random.h"

namespace tessaron {
namespace {

constexpr std::string_view prefix = "pwenc:v2:";
// Must stay as long as `prefix`, because decryption cuts off `prefix.size()` characters for both.
constexpr std::string_view legacy_prefix = "pwenc:v1:";

Secret digest_of(std::string_view first, std::string_view second) {
    return sha256(Secret(fmt::format("{}{}", first, second)).text());
}

// The salt comes first in the opening digest and last in the 100,000 that follow. Changing the
// order or the count would make old bundles unreadable.
CipherKey derive_legacy_bundle_key(std::string_view passphrase, std::string_view salt) {
    constexpr int rounds = 100'000;
    Secret key = digest_of(salt, passphrase);
    for (int round = 0; round < rounds; ++round) key = digest_of(key.text(), salt);
    return {std::move(key)};
}

}  // namespace

Result<std::string> encrypt_with_passphrase(std::string_view plain, std::string_view passphrase) {
    if (is_blank(passphrase)) return fail("passphrase cannot be empty");
    // A new salt for each call gives the same passphrase a different key each time.
    const std::string salt = random_bytes(passphrase_salt_size);
    return fmt::format("{}{}", prefix, base64_encode(salt + seal(derive_passphrase_key(passphrase, salt), plain)));
}

Result<Secret> decrypt_bundle_payload(std::string_view value, std::string_view passphrase) {
    const bool legacy = value.starts_with(legacy_prefix);
    if (!legacy && !value.starts_with(prefix)) return fail("unsupported encrypted bundle format");
    if (is_blank(passphrase)) return fail("passphrase required to decrypt bundle");
    const std::string body =
        TRY(with_context(base64_decode(value.substr(prefix.size())), "invalid encrypted bundle base64"));
    // Ensures a whole salt, and behind it room for nonce and tag; a body of exactly this size
    // holds an empty text.
    if (body.size() < passphrase_salt_size + cipher_nonce_size + cipher_tag_size) {
        return fail("encrypted bundle payload too short");
    }

    const std::string salt = body.substr(0, passphrase_salt_size);
    const CipherKey key = legacy ? derive_legacy_bundle_key(passphrase, salt) : derive_passphrase_key(passphrase, salt);
    auto plain = unseal(key, std::string_view(body).substr(salt.size()));
    if (!plain) return fail("decryption failed: wrong passphrase or corrupted backup bundle");
    if (!is_utf8(plain->text())) return fail("decrypted bundle is not valid utf-8");
    return *std::move(plain);
}

}  // namespace tessaron
