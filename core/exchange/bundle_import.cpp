#include "base/text.h"
#include "exchange/bundle.h"
#include "exchange/bundle_cipher.h"
#include "exchange/bundle_format.h"
#include "exchange/record_lists.h"
#include "storage/known_host_store.h"
#include "storage/settings_store.h"

namespace tessaron {
namespace {

Result<ConfigBundlePayload> decrypt_payload(const ConfigBundleEnvelope& envelope, std::string_view passphrase) {
    if (!envelope.encrypted_payload) return fail("encrypted bundle is missing encryptedPayload");
    if (passphrase.empty()) return fail("passphrase required to decrypt backup bundle");
    const Secret plain = TRY(decrypt_bundle_payload(*envelope.encrypted_payload, passphrase));
    return with_context(json::from_text<ConfigBundlePayload>(plain.text()),
                        "failed parsing decrypted backup bundle payload");
}

Result<ConfigBundlePayload> admit_plain(ConfigBundlePayload payload, PlainContent plain) {
    if (plain == PlainContent::refuse) return fail("bundle is not encrypted");
    if (plain == PlainContent::accept) return payload;
    return ConfigBundlePayload{.hosts = std::move(payload.hosts), .snippets = std::move(payload.snippets)};
}

Result<ConfigBundlePayload> read_payload(std::string_view text, std::string_view passphrase, PlainContent plain) {
    if (text.empty()) return fail("import content is empty");
    if (text.starts_with('[')) {
        auto hosts = TRY(read_host_array(text));
        return admit_plain({.hosts = std::move(hosts)}, plain);
    }
    auto envelope =
        TRY(with_context(json::from_text<ConfigBundleEnvelope>(text), "invalid Tessaron config bundle JSON"));
    if (envelope.format != bundle_format) return fail("unsupported config bundle format: {}", envelope.format);
    if (envelope.version > bundle_version) return fail("unsupported config bundle version: {}", envelope.version);
    if (envelope.encrypted) return decrypt_payload(envelope, passphrase);
    if (!envelope.payload) return fail("bundle is missing payload");
    return admit_plain(*std::move(envelope.payload), plain);
}

Result<void> store_known_hosts(CoreStorage& storage, const std::vector<KnownHostRecord>& imported, bool merge) {
    return storage.known_hosts.update([&](std::vector<KnownHostRecord>& stored) {
        if (!merge) {
            stored = imported;
            return;
        }
        for (const KnownHostRecord& record : imported) put_known_host(stored, record);
    });
}

Result<AppSettings> store_settings(CoreStorage& storage, AppSettings settings) {
    if (const std::string_view token = trim(settings.mcp.auth_token); token.empty() || token == "<REDACTED>") {
        settings.mcp.auth_token = storage.settings.read()->mcp.auth_token;
    }
    return save_settings_record(storage, std::move(settings));
}

}  // namespace

Result<ConfigBundleImportResult> apply_config_bundle(CoreStorage& storage, std::string_view text,
                                                     std::string_view passphrase, bool merge, PlainContent plain) {
    auto [hosts, snippets, settings, known_hosts] = TRY(read_payload(trim(text), trim(passphrase), plain));
    if (hosts) TRY(prepare_imported_hosts(storage.vault_key, *hosts));
    if (snippets) TRY(prepare_imported_snippets(*snippets));

    if (hosts) TRY(store_imported_hosts(storage, *hosts, merge));
    if (snippets) TRY(store_imported_snippets(storage, *snippets, merge));
    if (known_hosts) TRY(store_known_hosts(storage, *known_hosts, merge));
    if (settings) TRY(store_settings(storage, *settings));
    return ConfigBundleImportResult{
        .hosts_imported = hosts ? hosts->size() : 0,
        .snippets_imported = snippets ? snippets->size() : 0,
        .known_hosts_imported = known_hosts ? known_hosts->size() : 0,
        .settings_updated = settings.has_value(),
        .merge = merge,
    };
}

}  // namespace tessaron
