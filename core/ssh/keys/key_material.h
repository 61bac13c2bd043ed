#pragma once

#include "ssh/keys/openssh_key.h"

namespace tessaron::ssh {

/// A new key pair of the algorithm that a lower-case label such as "ed25519" or "rsa4096" names.
Result<KeyMaterial> generate_key_material(std::string_view label);

/// The Ed25519 key of a PKCS #8 text.
Result<KeyMaterial> ed25519_from_pkcs8(std::string_view text, std::string_view passphrase);

}  // namespace tessaron::ssh
