#include "ssh/keys/key_cipher.h"

#include <botan/cipher_mode.h>
#include <botan/exceptn.h>
#include <botan/pwdhash.h>

#include "base/utf8.h"
#include "crypto/botan_bytes.h"
#include "crypto/random.h"

namespace tessaron::ssh {
namespace {

constexpr uint32_t standard_rounds = 16;
/// Half a minute of work. A damaged file may ask for a year of it.
constexpr uint32_t most_rounds = 4096;

struct Cipher {
    std::string_view name;
    const char* botan_name;
    size_t key_size;
    size_t iv_size;
    size_t derived_size = key_size + iv_size;
    /// OpenSSH's ChaCha20 has a nonce of zeros, and spends the first block on the key of its tag.
    size_t skipped_stream = 0;
};

constexpr Cipher ciphers[] = {
    {"aes128-ctr", "CTR-BE(AES-128)", 16, 16},         {"aes192-ctr", "CTR-BE(AES-192)", 24, 16},
    {"aes256-ctr", "CTR-BE(AES-256)", 32, 16},         {"aes128-cbc", "AES-128/CBC/NoPadding", 16, 16},
    {"aes192-cbc", "AES-192/CBC/NoPadding", 24, 16},   {"aes256-cbc", "AES-256/CBC/NoPadding", 32, 16},
    {"3des-cbc", "TripleDES/CBC/NoPadding", 24, 8},    {"aes128-gcm@openssh.com", "AES-128/GCM", 16, 12},
    {"aes256-gcm@openssh.com", "AES-256/GCM", 32, 12}, {"chacha20-poly1305@openssh.com", "ChaCha(20)", 32, 0, 64, 64},
};

Result<Botan::secure_vector<uint8_t>> derive(const KeyProtection& protection, std::string_view passphrase,
                                             size_t size) {
    if (protection.kdf != "bcrypt") return fail("unsupported key derivation '{}'", utf8_lossy(protection.kdf));
    WireReader options(protection.kdf_options);
    const std::string_view salt = TRY(options.string());
    const uint32_t rounds = TRY(options.number());
    if (rounds == 0 || rounds > most_rounds) return fail("unsupported number of key derivation rounds: {}", rounds);
    Botan::secure_vector<uint8_t> derived(size);
    Botan::PasswordHashFamily::create_or_throw("Bcrypt-PBKDF")
        ->from_params(rounds)
        ->derive_key(derived.data(), size, passphrase.data(), passphrase.size(), unsigned_bytes(salt), salt.size());
    return derived;
}

Result<KeyBytes> transform(Botan::Cipher_Dir direction, const KeyProtection& protection, std::string_view passphrase,
                           std::string_view section) try {
    if (!protection.is_encrypted()) return KeyBytes(section);
    const auto cipher = std::ranges::find(ciphers, protection.cipher, &Cipher::name);
    if (cipher == std::end(ciphers)) return fail("unsupported key cipher '{}'", utf8_lossy(protection.cipher));
    if (passphrase.empty()) return fail("the key is encrypted and needs its passphrase");

    const auto derived = TRY(derive(protection, passphrase, cipher->derived_size));
    const auto mode = Botan::Cipher_Mode::create_or_throw(cipher->botan_name, direction);
    mode->set_key(derived.data(), cipher->key_size);
    mode->start(derived.data() + cipher->key_size, cipher->iv_size);
    Botan::secure_vector<uint8_t> data(cipher->skipped_stream);
    data.insert(data.end(), section.begin(), section.end());
    mode->finish(data);
    return KeyBytes(data.begin() + cipher->skipped_stream, data.end());
} catch (const Botan::Invalid_Authentication_Tag&) {
    return fail("wrong passphrase");
} catch (const Botan::Exception& error) {
    return fail("{}", error.what());
}

}  // namespace

KeyProtection KeyProtection::standard() {
    return {"aes256-ctr", "bcrypt", std::string(WireWriter().string(random_bytes(16)).number(standard_rounds).bytes())};
}

Result<KeyBytes> encrypt_key_section(const KeyProtection& protection, std::string_view passphrase,
                                     std::string_view section) {
    return transform(Botan::ENCRYPTION, protection, passphrase, section);
}

Result<KeyBytes> decrypt_key_section(const KeyProtection& protection, std::string_view passphrase,
                                     std::string_view section) {
    return transform(Botan::DECRYPTION, protection, passphrase, section);
}

}  // namespace tessaron::ssh
