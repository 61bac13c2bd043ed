#pragma once

#include "ssh/keys/wire.h"

namespace tessaron::ssh {

/// How the private section of an OpenSSH key file is encrypted.
struct KeyProtection {
    std::string cipher = "none";
    std::string kdf = "none";
    std::string kdf_options;

    /// What OpenSSH uses by default, with a fresh salt.
    static KeyProtection standard();

    bool is_encrypted() const { return cipher != "none"; }
};

Result<KeyBytes> encrypt_key_section(const KeyProtection& protection, std::string_view passphrase,
                                     std::string_view section);

/// `section` includes the tag of a cipher that has one. A wrong passphrase may give noise instead of an error.
Result<KeyBytes> decrypt_key_section(const KeyProtection& protection, std::string_view passphrase,
                                     std::string_view section);

}  // namespace tessaron::ssh
