/*
 * Tests stored secrets, PIN verifiers, one-time codes and the vault key file. Round trips show
 * that the parts fit together, while fixed vectors tie the results to outside implementations.
 * Malformed inputs are cut or built so that they reach particular checks, and the exact messages
 * tell which check refused them.
 */
#include <thread>

#include "base/base64.h"
#include "base/files.h"
#include "crypto/random.h"
#include "crypto/stored_secret.h"
#include "crypto/totp.h"
#include "crypto/unlock_pin.h"
#include "platform/testing/fixtures.h"

namespace tessaron {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

std::string error_of(const auto& result) {
    return result ? "no error" : result.error().chain();
}

TEST(StoredSecret, OpensUnderItsOwnKeyOnly) {
    const VaultKey key{random_bytes(cipher_key_size)};
    const std::string stored = encrypt_secret(key, "口令 ");
    // A fresh nonce makes two encryptions of the same text differ.
    EXPECT_NE(stored, encrypt_secret(key, "口令 "));
    EXPECT_EQ(decrypt_secret(key, stored)->text(), "口令 ");
    EXPECT_EQ(encrypt_secret(key, ""), "");
    // The prefix is matched with its case, so this counts as plain text.
    EXPECT_EQ(decrypt_secret(key, "ENC:V1:plain")->text(), "ENC:V1:plain");

    const std::string mismatch = "decryption failed: vault key mismatch or tampered data";
    EXPECT_EQ(error_of(decrypt_secret({random_bytes(cipher_key_size)}, stored)), mismatch);
    // Thirteen bytes are one more than a nonce, so they get past the first length check and fail
    // in `unseal`, which wants at least 28.
    EXPECT_EQ(error_of(decrypt_secret(key, "enc:v1:" + base64_encode(std::string(13, 'x')))), mismatch);
    EXPECT_EQ(error_of(decrypt_secret(key, "enc:v1:")), "encrypted payload too short");
    EXPECT_THAT(error_of(decrypt_secret(key, "enc:v1: AAAA")), StartsWith("invalid encrypted payload base64: "));
    // Encryption takes any bytes; the encoding is checked only after decryption.
    EXPECT_EQ(error_of(decrypt_secret(key, encrypt_secret(key, "\xFF"))), "decrypted secret is not utf-8");
}

TEST(UnlockPin, MatchesOnlyTheSameText) {
    const std::string verifier = hash_unlock_pin(" 1234").value();
    // 13 characters of prefix, 24 for the 16-byte salt, a colon, and 44 for the 32-byte hash make
    // 82.
    EXPECT_EQ(verifier.size(), 82);
    EXPECT_TRUE(verify_unlock_pin(" 1234", verifier));
    EXPECT_FALSE(verify_unlock_pin("1234", verifier));
    EXPECT_FALSE(verify_unlock_pin("", verifier));
    // In turn: no prefix, nothing after the prefix, an empty hash, and a stray colon that spoils
    // the base64.
    for (const std::string& malformed :
         {std::string(), verifier.substr(0, 13), verifier.substr(0, 38), verifier + ":"}) {
        EXPECT_FALSE(verify_unlock_pin(" 1234", malformed)) << malformed;
    }
    EXPECT_EQ(error_of(hash_unlock_pin("  ")), "unlock PIN/passphrase cannot be empty");
}

// The verifier was made by the reference implementation of Argon2.
TEST(UnlockPin, KeepsItsParameters) {
    // A round trip would still pass if the costs changed, but this fixed verifier would not.
    EXPECT_TRUE(verify_unlock_pin(
        "1234", "argon2pin:v1:MDEyMzQ1Njc4OWFiY2RlZg==:BLQZKunvsXEv0rfovWeQl2OiNafEWjmCsvbNWbauLz0="));
}

TEST(Totp, GivesTheCodesOfRfc6238) {
    // Three spellings of one secret. The URI's digits=8 has no effect, and 005924 shows that
    // leading zeros are kept.
    for (const auto* secret : {"GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ", "gezd gnbv-gy3t qojq gezd gnbv gy3t qojq==",
                               "otpauth://totp/x?SECRET=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&digits=8"}) {
        EXPECT_EQ(totp_code(secret, 59).value(), "287082");
        EXPECT_EQ(totp_code(secret, 1234567890).value(), "005924");
        EXPECT_EQ(totp_code(secret, 20000000000).value(), "353130");
    }
    EXPECT_EQ(error_of(totp_code("AB密", 0)), "invalid Base32 character '密' in TOTP secret");
    // The value ends at the ampersand, and the single letter left gives 5 bits, too few for a
    // byte.
    EXPECT_EQ(error_of(totp_code("secret=A&x", 0)), "TOTP secret decoded to empty bytes");
}

using VaultKeyFile = platform::fixtures::InFolder;

TEST_F(VaultKeyFile, GivesProgramsThatStartTogetherOneKey) {
    std::vector<std::string> keys(8);
    {
        // The threads join at the end of this block, so all keys are written before they are
        // compared.
        std::vector<std::jthread> programs;
        for (std::string& key : keys) {
            programs.emplace_back(
                [&] { key = load_or_create_vault_key(folder / vault_key_file).value().bytes.text(); });
        }
    }
    EXPECT_THAT(keys, testing::Each(base64_decode(read_text_file(folder / vault_key_file).value()).value()));
    // No temporary file may be left beside the key.
    EXPECT_EQ(platform::list_folder(folder)->size(), 1);
}

TEST_F(VaultKeyFile, IsNeverReplacedWhenDamaged) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "is damaged: invalid vault master key length"},
        {base64_encode(std::string(31, 'k')), "is damaged: invalid vault master key length"},
        {std::string(43, 'A'), "is damaged: failed decoding vault master key: "},
        {"\xFF", ": stream did not contain valid UTF-8"},
    };
    for (const auto& [content, message] : cases) {
        const Path path = write(vault_key_file, content);
        const std::string error = error_of(load_or_create_vault_key(path));
        EXPECT_THAT(error, HasSubstr(platform::path_to_utf8(path))) << content;
        EXPECT_THAT(error, HasSubstr(message));
        // A damaged file must keep its bytes, since a new key could not open what the old one
        // encrypted.
        EXPECT_EQ(platform::read_file(path).value(), content);
    }
}

}  // namespace
}  // namespace tessaron
