#pragma once

#include "base/result.h"
#include "ssh/keys/libssh_key.h"

namespace tessaron::ssh {

class PublicKey {
public:
    /// From its wire encoding.
    static Result<PublicKey> from_blob(std::string_view blob);
    /// From "algorithm base64 [comment]".
    static Result<PublicKey> parse(std::string_view line);
    static Result<PublicKey> of(ssh_key key);

    const std::string& algorithm() const { return algorithm_; }
    /// "SHA256:...", as OpenSSH prints it.
    std::string fingerprint() const;
    std::string line(std::string_view comment) const;

private:
    std::string algorithm_;
    std::string blob_;
};

/// An OpenSSH certificate, from the one line of its file.
Result<LibsshKey> parse_certificate(std::string_view line);

}  // namespace tessaron::ssh
