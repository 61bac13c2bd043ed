#include "crypto/vault_key.h"

#include "base/base64.h"
#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "crypto/random.h"
#include "platform/key_store.h"
#include "platform/known_folders.h"
#include "platform/process.h"

namespace tessaron {
namespace {

using platform::KeyStoreError;
using platform::KeyStoreKind;

constexpr std::string_view log_target = "tessaron_core::crypto";
/// Long enough for a keyring that the bus must start first.
constexpr std::chrono::seconds key_store_limit{5};

/// A key file of this form holds the prefix and, in base64, the ticket of a key store.
struct ProtectedForm {
    KeyStoreKind store;
    std::string_view prefix;
    std::string_view mode;
    std::string_view ticket_name;
    std::string_view refusal;
};

constexpr std::array protected_forms{
    ProtectedForm{KeyStoreKind::dpapi, "dpapi:v1:", "windows-dpapi", "DPAPI blob",
                  "Windows DPAPI Unprotect failed (vault key belongs to another user/machine)"},
    ProtectedForm{KeyStoreKind::keychain, "keychain:v1:", "os-keychain", "keychain reference",
                  "vault key is stored in OS keychain and cannot be opened on this OS"},
    ProtectedForm{KeyStoreKind::secret_service, "secret-service:v1:", "os-keychain", "Secret Service ticket",
                  "vault key is stored in the Linux Secret Service and cannot be opened on this OS"},
};

constexpr const ProtectedForm& form_for(KeyStoreKind store) {
    return *std::ranges::find(protected_forms, store, &ProtectedForm::store);
}

/// What the Secret Service gives for a secret: a UUID in its hyphenated form.
bool is_secret_service_ticket(std::string_view ticket) {
    constexpr std::string_view hex_digits = "0123456789abcdefABCDEF";
    if (ticket.size() != 36) return false;
    for (size_t at = 0; at < ticket.size(); ++at) {
        const bool hyphen_due = at == 8 || at == 13 || at == 18 || at == 23;
        if (hyphen_due ? ticket[at] != '-' : !hex_digits.contains(ticket[at])) return false;
    }
    return true;
}

/// A key file that names a key store: the form, and the ticket still in base64.
struct ProtectedText {
    const ProtectedForm& form;
    std::string_view ticket;
};

std::optional<ProtectedText> protected_text(std::string_view text) {
    const auto form = std::ranges::find_if(protected_forms, [&](const auto& f) { return text.starts_with(f.prefix); });
    if (form == protected_forms.end()) return std::nullopt;
    const std::string_view ticket = trim(text.substr(form->prefix.size()));
    // Earlier Linux builds wrote their Secret Service ticket under the keychain's tag. Another system's reference
    // is no such ticket.
    if (form->store == KeyStoreKind::keychain && is_secret_service_ticket(base64_decode(ticket).value_or(""))) {
        return ProtectedText{form_for(KeyStoreKind::secret_service), ticket};
    }
    return ProtectedText{*form, ticket};
}

Result<VaultKey> key_from(Secret bytes) {
    if (bytes.text().size() != cipher_key_size) return fail("invalid vault master key length");
    return VaultKey{std::move(bytes)};
}

Result<VaultKey> decode_vault_key(std::string_view text) {
    return key_from(TRY(with_context(base64_decode(text), "failed decoding vault master key")));
}

std::string_view advice_for(KeyStoreError error) {
    switch (error) {
        case KeyStoreError::locked: return "is locked: unlock the keyring, then start Tessaron again";
        case KeyStoreError::unavailable:
            return "does not answer: start Tessaron in a desktop session whose keyring (Secret Service) is running";
        case KeyStoreError::refused:
            return "does not hold it: start Tessaron as the user who made this data folder, or restore that keyring";
    }
    std::unreachable();
}

Result<VaultKey> recover_vault_key(const ProtectedText& stored) {
    const ProtectedForm& form = stored.form;
    if (form.store != platform::key_store_kind()) return fail("{}", form.refusal);
    const std::string ticket = TRY(with_context(base64_decode(stored.ticket), "invalid base64 {}", form.ticket_name));
    auto bytes = platform::recover_secret(ticket, key_store_limit);
    if (bytes) return key_from(*std::move(bytes));
    if (form.store == KeyStoreKind::dpapi) return fail("{}", form.refusal);
    return fail("vault key is stored in the OS keychain, which {}", advice_for(bytes.error()));
}

bool is_opted_out(const Path& path) {
    return platform::environment_variable("CI") || platform::environment_variable("TESSARON_DISABLE_OS_KEYCHAIN") ||
           platform::is_within(path, platform::temporary_folder());
}

/// Puts the key into the key store and has `write` save the file's text. Gives nothing, and leaves the store as it was,
/// where the key is to stay plain.
std::optional<Result<void>> save_protected(const Path& path, const VaultKey& key, decltype(write_file_atomic) write) {
    std::error_code ignored;
    const Path full_path = std::filesystem::absolute(path, ignored);
    if (is_opted_out(full_path)) return std::nullopt;
    const std::string label = fmt::format("Tessaron vault key ({})", full_path.parent_path());
    const auto ticket = platform::protect_secret(key.bytes.text(), label, key_store_limit);
    if (!ticket) return std::nullopt;

    // The store is about to hold the only copy, so it must show that it gives the key back.
    std::optional<Result<void>> saved;
    if (Secret(platform::recover_secret(*ticket, key_store_limit).value_or("")) == key.bytes) {
        const std::string_view prefix = form_for(platform::key_store_kind()).prefix;
        saved = write(path, std::string(prefix) + base64_encode(*ticket), Access::owner_only);
    }
    if (!saved || !*saved) platform::discard_secret(*ticket, key_store_limit);
    return saved;
}

void migrate_plain_key(const Path& path, const VaultKey& key) {
    const auto saved = save_protected(path, key, write_file_atomic);
    if (!saved) return;
    if (*saved) return log_info(log_target, "Migrated legacy .vault.key into OS-protected storage");
    log_warn(log_target, "Vault key OS keychain migration write skipped: {}", saved->error());
}

Result<VaultKey> read_vault_key_file(const Path& path, const VaultKeyCheck& accept) {
    const Secret content = TRY(with_context(read_text_file(path), "failed reading vault key at {}", path));
    const std::string_view text = trim(content.text());
    // An empty or cut file is as much a lost key as a missing one: it is never replaced, and the text says which.
    if (const auto stored = protected_text(text)) {
        VaultKey key = TRY(with_context(recover_vault_key(*stored), "failed opening vault key at {}", path));
        if (accept) TRY(accept(key));
        return key;
    }
    VaultKey key = TRY(with_context(decode_vault_key(text), "vault key at {} is damaged", path));
    if (accept) TRY(accept(key));
    migrate_plain_key(path, key);
    return key;
}

Result<void> create_vault_key_file(const Path& path, const VaultKey& key) {
    if (auto saved = save_protected(path, key, create_file_atomic)) return *std::move(saved);
    return create_file_atomic(path, Secret(base64_encode(key.bytes.text())).text());
}

}  // namespace

Result<VaultKey> load_or_create_vault_key(const Path& path, const VaultKeyCheck& accept) {
    if (auto stored = read_vault_key_file(path, accept); stored || !is_missing_file(stored.error())) return stored;

    VaultKey key{random_bytes(cipher_key_size)};
    const auto created = create_vault_key_file(path, key);
    if (!created && created.error().code() == std::errc::file_exists) return read_vault_key_file(path, accept);
    TRY(created);
    return key;
}

std::string_view vault_protection_mode(const Path& data_dir) {
    auto read = read_text_file(data_dir / vault_key_file);
    if (!read) return "uninitialized";
    const Secret content = *std::move(read);
    const auto stored = protected_text(trim(content.text()));
    return stored ? stored->form.mode : "file-0600";
}

}  // namespace tessaron
