/*
 * Makes and checks salted PIN verifiers. Checking derives a key from the offered PIN with the
 * stored salt and compares it with the stored hash.
 */
#include "crypto/unlock_pin.h"

#include "base/base64.h"
#include "base/text.h"
#include "crypto/cipher.h"
#include "crypto/digest.h"
#include "crypto/random.h"

namespace tessaron {
namespace {

constexpr std::string_view prefix = "argon2pin:v1:";

}  // namespace

Result<std::string> hash_unlock_pin(std::string_view pin) {
    // Only an entirely blank PIN is refused; otherwise spaces count, so " 1234" and "1234" differ.
    if (is_blank(pin)) return fail("unlock PIN/passphrase cannot be empty");
    const std::string salt = random_bytes(passphrase_salt_size);
    return fmt::format("{}{}:{}", prefix, base64_encode(salt),
                       base64_encode(derive_passphrase_key(pin, salt).bytes.text()));
}

bool verify_unlock_pin(std::string_view pin, std::string_view verifier) {
    if (!verifier.starts_with(prefix)) return false;
    const auto parts = split_once(verifier.substr(prefix.size()), ":");
    if (!parts) return false;
    const auto salt = base64_decode(parts->first);
    const auto hash = base64_decode(parts->second);
    // Malformed parts are refused before the slow derivation. The hash needs no length check here,
    // because the comparison fails on unequal sizes.
    if (!salt || !hash || salt->size() != passphrase_salt_size) return false;
    return constant_time_equals(derive_passphrase_key(pin, *salt).bytes.text(), *hash);
}

}  // namespace tessaron
