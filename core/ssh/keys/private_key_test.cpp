#include "ssh/keys/private_key.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "base/text.h"
#include "ssh/keys/key_material.h"

/// libssh 0.10 loses a few bytes over some damaged keys.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libssh.so";
}

namespace tessaron::ssh {
namespace {

std::string bytes_of(std::string_view key_text) {
    std::string encoded;
    for (const std::string_view line : split_lines(key_text)) encoded += line.starts_with('-') ? "" : line;
    return base64_decode(encoded).value();
}

std::string text_of(std::string_view bytes) {
    return fmt::format("-----BEGIN OPENSSH PRIVATE KEY-----\r\n  {}\r\n-----END OPENSSH PRIVATE KEY-----",
                       base64_encode(bytes));
}

std::string new_key(std::string_view algorithm, std::string_view passphrase = "") {
    return bytes_of(OpenSshKey::create(generate_key_material(algorithm).value(), "note", passphrase)->to_text());
}

TEST(PrivateKey, SurvivesDamageAtEveryByte) {
    for (const char* algorithm : {"ed25519", "ecdsa", "rsa2048"}) {
        const std::string whole = new_key(algorithm);
        ASSERT_TRUE(decode_private_key(text_of(whole), "an unneeded passphrase")) << algorithm;
        for (size_t at = 0; at < whole.size(); ++at) {
            EXPECT_FALSE(decode_private_key(text_of(whole.substr(0, at)), ""));
            for (const char wrong : {'\0', '\x01', '\xFF'}) {
                std::ignore = decode_private_key(text_of(std::string(whole).replace(at, 1, 1, wrong)), "");
            }
        }
    }
}

TEST(PrivateKey, SaysWhyAnEncryptedKeyDoesNotOpen) {
    const std::string key = new_key("ed25519", " ");
    const auto error = [](std::string_view bytes, std::string_view passphrase) {
        return decode_private_key(text_of(bytes), passphrase).error().chain();
    };
    EXPECT_TRUE(decode_private_key(text_of(key), " "));
    EXPECT_EQ(error(key, ""), "the key is encrypted and needs its passphrase");
    EXPECT_EQ(error(key, "x"), "wrong passphrase");
    EXPECT_EQ(error(replace_all(key, "aes256-ctr", "aes512-ctr"), " "), "unsupported key cipher 'aes512-ctr'");

    const size_t rounds_at = key.find("bcrypt") + 6 + 4 + 4 + 16;
    EXPECT_EQ(error(std::string(key).replace(rounds_at, 1, "\x7F"), " "),
              "unsupported number of key derivation rounds: 2130706448");
}

}  // namespace
}  // namespace tessaron::ssh
