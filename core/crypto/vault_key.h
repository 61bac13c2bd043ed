#pragma once

#include "base/result.h"
#include "crypto/cipher.h"

namespace tessaron {

/// The key under which every stored secret is encrypted.
using VaultKey = CipherKey;

inline constexpr std::string_view vault_key_file = ".vault.key";

/// Reads the key file, or creates it with a new key when there is none. Programs that start together get one key.
Result<VaultKey> load_or_create_vault_key(const Path& path);

/// How the key of a data folder is kept: "windows-dpapi", "os-keychain", "file-0600" or "uninitialized".
std::string_view vault_protection_mode(const Path& data_dir);

}  // namespace tessaron
