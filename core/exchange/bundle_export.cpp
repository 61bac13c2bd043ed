/*
 * Collects the chosen parts of the storage into a payload and wraps it in an envelope, either as
 * readable JSON or sealed under a passphrase. Parts that were not chosen stay absent, so an import
 * can tell them from empty ones.
 */
#include "base/clock.h"
#include "base/text.h"
#include "exchange/bundle.h"
#include "exchange/bundle_cipher.h"
#include "exchange/bundle_format.h"
#include "exchange/record_lists.h"
#include "storage/settings_store.h"

namespace tessaron {
namespace {

AppSettings settings_for_export(const CoreStorage& storage, bool include_secrets) {
    AppSettings settings = get_settings_view(storage);  // what the view hides is bound to this vault
    if (!include_secrets) {
        settings.mcp.auth_token.clear();
        settings.app_lock_pin_hash.reset();
    }
    return settings;
}

Result<ConfigBundlePayload> collect_payload(const CoreStorage& storage, const ConfigBundleExportOptions& options) {
    ConfigBundlePayload payload;
    // The only part whose collection can fail, which ends the export.
    if (options.include_hosts) payload.hosts = TRY(hosts_for_export(storage, options.include_secrets));
    if (options.include_snippets) payload.snippets = *storage.snippets.read();
    if (options.include_settings) payload.settings = settings_for_export(storage, options.include_secrets);
    if (options.include_known_hosts) payload.known_hosts = *storage.known_hosts.read();
    payload.sync = options.sync_stamp;
    return payload;
}

}  // namespace

Result<std::string> build_config_bundle(const CoreStorage& storage, const ConfigBundleExportOptions& options) {
    // An absent passphrase becomes an empty one, so absent and blank both give a plain bundle.
    const Secret passphrase = options.encrypt_passphrase.value_or(Secret());
    ConfigBundlePayload payload = TRY(collect_payload(storage, options));
    ConfigBundleEnvelope envelope{
        .format = std::string(bundle_format),
        .version = bundle_version,
        .config_version = 1,
        .exported_at = unix_seconds(),
        .encrypted = !is_blank(passphrase.text()),
        .includes_secrets = options.include_secrets,
    };
    if (envelope.encrypted) {
        const Secret plain = json::to_text(payload);
        // Trimmed because `open_config_bundle` trims what the user enters: " abc " seals under
        // "abc". The plain `payload` field stays absent here, and the sync stamp is sealed with
        // the rest.
        envelope.encrypted_payload = TRY(encrypt_with_passphrase(plain.text(), trim(passphrase.text())));
    } else {
        envelope.payload = std::move(payload);
    }
    return json::to_text(envelope, json::Style::pretty);
}

}  // namespace tessaron
