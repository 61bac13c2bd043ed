/*
 * Reads and changes the application settings while their API key and cloud sync secrets stay
 * encrypted in the store. The setters here all go through `update_settings`, which applies the
 * change, restores the rules that the settings must keep, saves, and returns a copy stripped of
 * the encrypted values. Callers learn from the `has_` flags which secrets exist, and the two
 * decrypt functions give out the plain ones.
 */
#include "storage/settings_store.h"

#include <algorithm>

#include "base/clock.h"
#include "base/text.h"
#include "crypto/random.h"
#include "crypto/stored_secret.h"
#include "storage/host_input.h"

namespace tessaron {
namespace {

using StoredSecret = std::optional<std::string>;

bool is_stored(const StoredSecret& secret) {
    return secret && !is_blank(*secret);
}

void set_secret_flags(AppSettings& settings) {
    settings.ai.has_api_key = is_stored(settings.ai.api_key_enc);
    settings.cloud_sync.has_password = is_stored(settings.cloud_sync.password_enc);
    settings.cloud_sync.has_passphrase = is_stored(settings.cloud_sync.passphrase_enc);
}

// White space around a pasted secret is not encrypted with it. A blank secret gives none, which is
// how the setters clear a stored one.
StoredSecret encrypt_trimmed(const VaultKey& key, const Secret& secret) {
    return is_blank(secret.text()) ? StoredSecret() : encrypt_secret(key, trim(secret.text()));
}

Result<std::optional<Secret>> decrypt_stored(const VaultKey& key, const StoredSecret& secret) {
    // Having nothing stored is a success without a value; only a secret that is there and cannot
    // be decrypted is an error.
    if (!is_stored(secret)) return std::nullopt;
    return TRY(decrypt_secret(key, *secret));
}

uint32_t usable_scrollback(uint32_t lines) {
    // Zero means the default of 10000. Other values are brought into range: 500 becomes 1000, and
    // 250000 becomes 100000.
    return lines == 0 ? default_terminal_scrollback : std::clamp<uint32_t>(lines, 1000, 100'000);
}

/// Where the AI key goes: the provider, and the scheme, host and port of its address. A key saved for one is sent to
/// no other.
std::string key_address(const AiSettings& ai) {
    // Case, path, query and user part do not count. Going from path `/v1` to `/v2` on one host
    // therefore keeps the key, while another port or scheme makes a different address.
    const std::string url = ascii_lower(trim(ai.base_url));
    const size_t scheme = url.find("://");
    // Without `://` the scheme part is empty and the host starts at the beginning of the text.
    const size_t host = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t end = std::min(url.find_first_of("/?#", host), url.size());
    const std::string_view authority = std::string_view(url).substr(host, end - host);
    // With no `@` in the authority, `rfind` gives `npos`, and adding 1 wraps to 0, so the whole
    // authority is kept.
    return fmt::format("{} {}{}", ascii_lower(trim(ai.provider)), url.substr(0, host),
                       authority.substr(authority.rfind('@') + 1));
}

}  // namespace

AppSettings redact_settings_secrets(AppSettings settings) {
    // Must come before the resets, since the flags are worked out from the encrypted values.
    set_secret_flags(settings);
    settings.ai.api_key_enc.reset();
    settings.cloud_sync.password_enc.reset();
    settings.cloud_sync.passphrase_enc.reset();
    return settings;
}

AppSettings get_settings_view(const CoreStorage& storage) {
    return redact_settings_secrets(*storage.settings.read());
}

Result<std::optional<Secret>> decrypt_ai_api_key(const CoreStorage& storage) {
    return decrypt_stored(storage.vault_key, storage.settings.read()->ai.api_key_enc);
}

Result<CloudSyncSecrets> decrypt_cloud_sync_secrets(const CoreStorage& storage) {
    // One snapshot serves both secrets, so a change made in between cannot pair an old password
    // with a new passphrase.
    const auto settings = storage.settings.read();
    CloudSyncSecrets secrets;
    secrets.password = TRY(decrypt_stored(storage.vault_key, settings->cloud_sync.password_enc));
    secrets.passphrase = TRY(decrypt_stored(storage.vault_key, settings->cloud_sync.passphrase_enc));
    return secrets;
}

Result<AppSettings> update_settings(CoreStorage& storage, const std::function<void(AppSettings&)>& change) {
    AppSettings saved;
    TRY(storage.settings.update([&](AppSettings& settings) {
        // Taken before `change` runs, which may replace the whole settings object.
        const std::string key_was_for = key_address(settings.ai);
        const StoredSecret key = settings.ai.api_key_enc;
        change(settings);
        // Another provider or address, and no key given for it: the stored one stays behind.
        if (key_address(settings.ai) != key_was_for && settings.ai.api_key_enc == key) settings.ai.api_key_enc.reset();
        // These repairs follow the change, so no caller of this function can store a malformed
        // style value or a blank token.
        keep_style_values_well_formed(settings);
        if (is_blank(settings.mcp.auth_token)) settings.mcp.auth_token = random_hex_token();
        // Has to follow the possible removal of the AI key above, or `has_api_key` would still
        // report it.
        set_secret_flags(settings);
        // Copied inside the callback, so the caller gets the result of this very change and not
        // that of a later one.
        saved = settings;
    }));
    return redact_settings_secrets(std::move(saved));
}

Result<AppSettings> save_settings_record(CoreStorage& storage, AppSettings settings) {
    settings.terminal_scrollback = usable_scrollback(settings.terminal_scrollback);
    return update_settings(storage, [&](AppSettings& stored) {
        // This installation's record of its own syncs: a page that saves what it loaded before a pull, or the
        // defaults, would otherwise take back the revision below which a pull is refused.
        settings.cloud_sync.last_sync_at = stored.cloud_sync.last_sync_at;
        settings.cloud_sync.last_sync_direction = stored.cloud_sync.last_sync_direction;
        settings.cloud_sync.last_revision = stored.cloud_sync.last_revision;
        settings.cloud_sync.last_revision_digest = stored.cloud_sync.last_revision_digest;
        // A general save can neither set nor remove the PIN hash.
        settings.app_lock_pin_hash = stored.app_lock_pin_hash;
        // Settings given out by this store lack the encrypted values, so taking them from
        // `settings` would erase the secrets. As the AI key is carried over unchanged,
        // `update_settings` drops it if this save also changes the provider or host.
        settings.ai.api_key_enc = stored.ai.api_key_enc;
        settings.cloud_sync.password_enc = stored.cloud_sync.password_enc;
        settings.cloud_sync.passphrase_enc = stored.cloud_sync.passphrase_enc;
        stored = std::move(settings);
    });
}

Result<AppSettings> set_ai_api_key(CoreStorage& storage, const std::optional<Secret>& api_key) {
    return update_settings(storage, [&](AppSettings& settings) {
        // No key and a blank key both remove the stored one, unlike in `set_cloud_sync_secrets`,
        // where none means unchanged.
        settings.ai.api_key_enc = encrypt_trimmed(storage.vault_key, api_key.value_or(Secret()));
    });
}

Result<AppSettings> set_cloud_sync_secrets(CoreStorage& storage, const CloudSyncSecrets& secrets) {
    // Three cases: none leaves the stored secret alone, the marker or a blank text clears it, and
    // any other text replaces it.
    const auto edit = [&](StoredSecret& stored, const std::optional<Secret>& given) {
        if (!given) return;
        stored =
            trim(given->text()) == clear_secret_marker ? StoredSecret() : encrypt_trimmed(storage.vault_key, *given);
    };
    return update_settings(storage, [&](AppSettings& settings) {
        edit(settings.cloud_sync.password_enc, secrets.password);
        edit(settings.cloud_sync.passphrase_enc, secrets.passphrase);
    });
}

Result<AppSettings> record_cloud_sync_result(CoreStorage& storage, std::string_view direction, uint64_t revision,
                                             std::optional<std::string> sealed_digest) {
    return update_settings(storage, [&](AppSettings& settings) {
        settings.cloud_sync.last_sync_at = unix_seconds();
        settings.cloud_sync.last_sync_direction = direction;
        settings.cloud_sync.last_revision = revision;
        // Replaced together with the revision, even by none, so a digest never stays behind beside
        // a revision it was not given for.
        settings.cloud_sync.last_revision_digest = std::move(sealed_digest);
    });
}

}  // namespace tessaron
