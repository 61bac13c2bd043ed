#pragma once

#include "ssh/login/login.h"

namespace tessaron::ssh {

/// Offers the key whose text the host holds.
Task<AuthOutcome> pasted_key_auth(const Login& login);

/// Offers a key file: first with the certificate beside it, if there is one.
Task<AuthOutcome> key_file_auth(const Login& login, std::string path);

/// Offers OpenSSH's default key files in turn, skipping those that cannot be read.
Task<AuthOutcome> default_identity_auth(const Login& login, std::string_view passphrase);

}  // namespace tessaron::ssh
