#include "crypto/vault_key.h"

#include "base/base64.h"
#include "base/files.h"
#include "base/text.h"
#include "crypto/random.h"

namespace tessaron {
namespace {

constexpr std::string_view dpapi_prefix = "dpapi:v1:";
constexpr std::string_view keychain_prefix = "keychain:v1:";

Result<VaultKey> decode_vault_key(std::string_view text) {
    Secret bytes = TRY(with_context(base64_decode(text), "failed decoding vault master key"));
    if (bytes.text().size() != cipher_key_size) return fail("invalid vault master key length");
    return VaultKey{std::move(bytes)};
}

Result<VaultKey> read_vault_key_file(const Path& path) {
    const Secret content = TRY(with_context(read_text_file(path), "failed reading vault key at {}", path));
    const std::string_view text = trim(content.text());
    if (text.starts_with(dpapi_prefix)) {
        return fail("Windows DPAPI Unprotect failed (vault key belongs to another user/machine)");
    }
    if (text.starts_with(keychain_prefix))
        return fail("vault key is stored in OS keychain and cannot be opened on this OS");
    return decode_vault_key(text);
}

}  // namespace

Result<VaultKey> load_or_create_vault_key(const Path& path) {
    if (auto stored = read_vault_key_file(path); stored || !is_missing_file(stored.error())) return stored;

    VaultKey key{random_bytes(cipher_key_size)};
    const Secret text = base64_encode(key.bytes.text());
    const auto created = create_file_atomic(path, text.text());
    if (!created && created.error().code() == std::errc::file_exists) return read_vault_key_file(path);
    TRY(created);
    return key;
}

std::string_view vault_protection_mode(const Path& data_dir) {
    auto read = read_text_file(data_dir / vault_key_file);
    if (!read) return "uninitialized";
    const Secret content = *std::move(read);
    if (trim(content.text()).starts_with(dpapi_prefix)) return "windows-dpapi";
    if (trim(content.text()).starts_with(keychain_prefix)) return "os-keychain";
    return "file-0600";
}

}  // namespace tessaron
