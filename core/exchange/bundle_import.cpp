#include "base/text.h"
#include "exchange/bundle.h"
#include "exchange/bundle_cipher.h"
#include "exchange/bundle_format.h"
#include "exchange/record_lists.h"
#include "http/url.h"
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
    if (plain == PlainContent::refuse) return fail("{}", unencrypted_bundle_error);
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

/// A key is trusted because the user accepted it from the server itself, so a file adds keys only for servers that
/// have none, with or without merge. A different key for a trusted server is met at the next connection, as a changed
/// key is.
Result<size_t> store_known_hosts(CoreStorage& storage, const std::vector<KnownHostRecord>& imported) {
    size_t added = 0;
    TRY(storage.known_hosts.update([&](std::vector<KnownHostRecord>& stored) {
        for (KnownHostRecord record : imported) {
            record.host = normalize_known_host(record.host);
            if (is_blank(record.host) || is_blank(record.fingerprint)) continue;
            const auto known = std::ranges::any_of(stored, [&](const KnownHostRecord& of) {
                return of.port == record.port && normalize_known_host(of.host) == record.host;
            });
            if (known) continue;
            stored.push_back(std::move(record));
            ++added;
        }
    }));
    return added;
}

/// Whether requests to the two addresses reach the same server: the same scheme, host and port.
bool is_same_server(std::string_view stored, std::string_view imported) {
    const auto stored_url = http::Url::parse(std::string(trim(stored)));
    const auto imported_url = http::Url::parse(std::string(trim(imported)));
    if (stored_url && imported_url) return stored_url->has_origin_of(*imported_url);
    return trim(stored) == trim(imported);
}

/// The stored key and sync secrets stay only with the servers that they were given for. Otherwise a bundle that names
/// a server of its own would receive the AI key, or the sync password and the whole encrypted configuration, with the
/// next request.
Result<void> forget_secrets_of_other_servers(CoreStorage& storage, const AppSettings& imported) {
    const auto is_same_ai_service = [&](const AiSettings& stored) {
        // Without a base URL the provider names the server.
        if (is_blank(stored.base_url) || is_blank(imported.ai.base_url)) {
            return is_blank(stored.base_url) == is_blank(imported.ai.base_url) &&
                   ascii_lower(trim(stored.provider)) == ascii_lower(trim(imported.ai.provider));
        }
        return is_same_server(stored.base_url, imported.ai.base_url);
    };
    const auto is_same_sync_server = [&](const CloudSyncSettings& stored) {
        return is_same_server(stored.endpoint_url, imported.cloud_sync.endpoint_url);
    };
    const auto current = storage.settings.read();
    if (is_same_ai_service(current->ai) && is_same_sync_server(current->cloud_sync)) return ok();
    TRY(update_settings(storage, [&](AppSettings& stored) {
        if (!is_same_ai_service(stored.ai)) stored.ai.api_key_enc.reset();
        if (!is_same_sync_server(stored.cloud_sync)) {
            stored.cloud_sync.password_enc.reset();
            stored.cloud_sync.passphrase_enc.reset();
        }
    }));
    return ok();
}

/// The settings as they would be stored: the endpoint's token, the user's own answer to the privacy notice, by which
/// usage is reported, and the record of this installation's own syncs never come from a file (nor, as no save takes
/// them, the lock PIN and the stored secrets).
AppSettings as_imported(const AppSettings& stored, AppSettings settings) {
    settings.mcp.auth_token = stored.mcp.auth_token;
    settings.privacy_consent_accepted = stored.privacy_consent_accepted;
    settings.privacy_consent_version = stored.privacy_consent_version;
    settings.cloud_sync.last_sync_at = stored.cloud_sync.last_sync_at;
    settings.cloud_sync.last_sync_direction = stored.cloud_sync.last_sync_direction;
    settings.cloud_sync.last_revision = stored.cloud_sync.last_revision;
    settings.cloud_sync.last_revision_digest = stored.cloud_sync.last_revision_digest;
    return settings;
}

/// Decided before anything is stored, so that a refusal changes nothing.
Result<AppSettings> settings_to_store(const CoreStorage& storage, const AppSettings& imported,
                                      AgentSettings agent_settings) {
    const AppSettings stored = *storage.settings.read();
    const AppSettings settings = as_imported(stored, imported);
    if (agent_settings == AgentSettings::take) return settings;
    if (agent_settings == AgentSettings::keep) return with_guarded_settings_of(stored, settings);
    const auto changes = guarded_setting_changes(stored, settings);
    if (changes.empty()) return settings;
    return fail("{}: {}", agent_settings_error, describe_setting_changes(changes));
}

Result<AppSettings> store_settings(CoreStorage& storage, AppSettings settings) {
    // First, so that no failure can leave a secret with a server that it was not given for.
    TRY(forget_secrets_of_other_servers(storage, settings));
    return save_settings_record(storage, std::move(settings));
}

}  // namespace

Result<ConfigBundlePayload> open_config_bundle(std::string_view text, std::string_view passphrase, PlainContent plain) {
    return read_payload(trim(text), trim(passphrase), plain);
}

std::vector<SettingChange> agent_setting_changes(const CoreStorage& storage, const ConfigBundlePayload& payload) {
    if (!payload.settings) return {};
    const AppSettings stored = *storage.settings.read();
    auto changes = guarded_setting_changes(stored, as_imported(stored, *payload.settings));
    // A policy names a host by its id, which a file's own host of that id does not take: say whose host it is.
    const auto hosts = storage.hosts.read();
    for (SettingChange& change : changes) {
        constexpr std::string_view policies = "mcp.hostPolicies[";
        if (!change.key.starts_with(policies) || !change.key.ends_with(']')) continue;
        const std::string_view id =
            std::string_view(change.key).substr(policies.size()).substr(0, change.key.size() - policies.size() - 1);
        const auto own = std::ranges::find(*hosts, id, &HostConfig::id);
        change.key += own == hosts->end()
                          ? " (本机没有此主机)"
                          : fmt::format(" (本机主机 {} · {}@{}:{})", own->name, own->username, own->host, own->port);
    }
    return changes;
}

Result<ConfigBundleImportResult> apply_config_payload(CoreStorage& storage, ConfigBundlePayload payload, bool merge,
                                                      AgentSettings agent_settings, Provenance from) {
    auto& [hosts, snippets, settings, known_hosts, stamp] = payload;
    if (hosts) TRY(prepare_imported_hosts(storage.vault_key, *hosts));
    if (snippets) TRY(prepare_imported_snippets(*snippets));
    if (settings) settings = TRY(settings_to_store(storage, *settings, agent_settings));

    if (hosts) TRY(store_imported_hosts(storage, *hosts, merge, from));
    if (snippets) TRY(store_imported_snippets(storage, *snippets, merge, from));
    const size_t keys_added = known_hosts ? TRY(store_known_hosts(storage, *known_hosts)) : 0;
    if (settings) TRY(store_settings(storage, *settings));
    return ConfigBundleImportResult{
        .hosts_imported = hosts ? hosts->size() : 0,
        .snippets_imported = snippets ? snippets->size() : 0,
        .known_hosts_imported = keys_added,
        .settings_updated = settings.has_value(),
        .merge = merge,
    };
}

Result<ConfigBundleImportResult> apply_config_bundle(CoreStorage& storage, std::string_view text,
                                                     std::string_view passphrase, bool merge, ImportChoices choices) {
    auto payload = TRY(open_config_bundle(text, passphrase, choices.plain));
    if (choices.agent_settings == AgentSettings::take && choices.reviewed) {
        const auto changes = agent_setting_changes(storage, payload);
        if (changes != *choices.reviewed) {
            return fail("{}: {}", changed_since_review_error, describe_setting_changes(changes));
        }
    }
    return apply_config_payload(storage, std::move(payload), merge, choices.agent_settings);
}

}  // namespace tessaron
