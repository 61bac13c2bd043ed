#pragma once

#include "base/result.h"
#include "ssh/keys/libssh_key.h"

namespace tessaron::ssh {

/// No key file is larger.
inline constexpr size_t largest_key_file = 1024 * 1024;

/// A private key in OpenSSH's format or a PEM one. An empty passphrase is none. Decrypting takes its time, so these
/// belong on the blocking pool.
Result<LibsshKey> decode_private_key(std::string_view text, std::string_view passphrase);
Result<LibsshKey> load_private_key(const Path& file, std::string_view passphrase);

}  // namespace tessaron::ssh
