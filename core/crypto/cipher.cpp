/*
 * Seals and opens byte strings with an AEAD cipher and derives keys from passphrases. Sealing puts
 * the nonce in front of the cipher's output, and unsealing cuts it off again at the same fixed
 * size.
 */
#include "crypto/cipher.h"

#include <botan/aead.h>
#include <botan/exceptn.h>
#include <botan/pwdhash.h>

#include "crypto/botan_bytes.h"
#include "crypto/random.h"

namespace tessaron {
namespace {

std::string run_cipher(Botan::Cipher_Dir direction, const CipherKey& key, std::string_view nonce,
                       std::string_view input) {
    // The buffer is changed in place: encryption appends the tag, while decryption checks and
    // removes it, and throws if it does not match.
    const auto cipher = Botan::AEAD_Mode::create_or_throw("AES-256/GCM", direction);
    cipher->set_key(unsigned_bytes(key.bytes.text()), key.bytes.text().size());
    cipher->start(unsigned_bytes(nonce), nonce.size());
    Botan::secure_vector<uint8_t> buffer(input.begin(), input.end());
    cipher->finish(buffer);
    return {buffer.begin(), buffer.end()};
}

}  // namespace

CipherKey derive_passphrase_key(std::string_view passphrase, std::string_view salt) {
    // These costs are part of the result: with other values the same passphrase and salt give
    // another key, and saved PIN verifiers stop matching.
    constexpr size_t memory_kib = 19456;
    constexpr size_t passes = 2;
    constexpr size_t lanes = 1;
    std::string key(cipher_key_size, '\0');
    Botan::PasswordHashFamily::create_or_throw("Argon2id")
        ->from_params(memory_kib, passes, lanes)
        ->derive_key(writable_bytes(key), key.size(), passphrase.data(), passphrase.size(), unsigned_bytes(salt),
                     salt.size());
    return {std::move(key)};
}

std::string seal(const CipherKey& key, std::string_view plain) {
    // GCM must not see a nonce twice under one key, so each call draws its own.
    const std::string nonce = random_bytes(cipher_nonce_size);
    return nonce + run_cipher(Botan::ENCRYPTION, key, nonce, plain);
}

std::optional<Secret> unseal(const CipherKey& key, std::string_view sealed) {
    // Sealing an empty text gives exactly 12 + 16 = 28 bytes, so anything shorter cannot be whole.
    if (sealed.size() < cipher_nonce_size + cipher_tag_size) return std::nullopt;
    try {
        return run_cipher(Botan::DECRYPTION, key, sealed.substr(0, cipher_nonce_size),
                          sealed.substr(cipher_nonce_size));
    } catch (const Botan::Invalid_Authentication_Tag&) {
        return std::nullopt;
    }
}

}  // namespace tessaron
