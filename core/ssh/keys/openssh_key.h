#pragma once

#include "ssh/keys/key_cipher.h"
#include "ssh/keys/public_key.h"

namespace tessaron::ssh {

/// A key pair in SSH's wire encoding.
struct KeyMaterial {
    std::string public_blob;
    KeyBytes private_fields;  ///< From the algorithm's name up to the comment.
};

/// A private key file in OpenSSH's own format (PROTOCOL.key).
class OpenSshKey {
public:
    static bool is_format_of(std::string_view text);
    /// Reads the outer layer, which needs no passphrase.
    static Result<OpenSshKey> parse(std::string_view text);
    /// An empty passphrase leaves the key unencrypted.
    static Result<OpenSshKey> create(const KeyMaterial& material, std::string_view comment,
                                     std::string_view passphrase);

    bool is_encrypted() const { return protection_.is_encrypted(); }
    Result<PublicKey> public_key() const { return PublicKey::from_blob(public_blob_); }
    /// Fails for an encrypted key, which hides it.
    Result<std::string> comment() const;

    Result<OpenSshKey> decrypted(std::string_view passphrase) const;
    KeyBytes to_text() const;

private:
    KeyProtection protection_;
    std::string public_blob_;
    KeyBytes section_;
    KeyBytes tag_;
};

}  // namespace tessaron::ssh
