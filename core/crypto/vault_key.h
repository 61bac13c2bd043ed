#pragma once

#include <functional>

#include "base/result.h"
#include "crypto/cipher.h"

namespace tessaron {

/// The key under which every stored secret is encrypted.
using VaultKey = CipherKey;

inline constexpr std::string_view vault_key_file = ".vault.key";

/// Whether a key that was found is the one wanted; its failure is the reading's.
using VaultKeyCheck = std::function<Result<void>(const VaultKey&)>;

/// Reads the key file, or creates it with a new key when there is none. Programs that start together get one key.
/// The key is kept in the system's key store where that takes it, and a plain one moves there. It stays in the file
/// when `CI` or `TESSARON_DISABLE_OS_KEYCHAIN` is set, or the file is in the temporary folder. A key store that will
/// not give a key back is an error, never a reason for a new key. A key read from the file must pass `accept` before
/// anything is written.
Result<VaultKey> load_or_create_vault_key(const Path& path, const VaultKeyCheck& accept = {});

/// How the key of a data folder is kept: "windows-dpapi", "os-keychain", "file-0600" or "uninitialized".
std::string_view vault_protection_mode(const Path& data_dir);

}  // namespace tessaron
