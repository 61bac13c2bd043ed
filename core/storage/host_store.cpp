/*
 * Keeps the saved hosts: merges what a user sends into the stored records, encrypting secrets on
 * the way in, and hands out either views without secrets or copies with them in clear. Edits and
 * deletions run inside `commit` on the host list, and the views returned come from the records as
 * edited there. The last two functions gather the program's secrets in clear and cache them with
 * the hosts and settings they were read beside.
 */
#include "storage/host_store.h"

#include <algorithm>

#include "base/clock.h"
#include "base/text.h"
#include "base/uuid.h"
#include "crypto/stored_secret.h"
#include "storage/host_secrets.h"
#include "storage/settings.h"
#include "storage/settings_store.h"

namespace tessaron {
namespace {

using Hosts = std::vector<HostConfig>;

std::optional<std::string> unless_blank(const std::optional<std::string>& text) {
    return text && !is_blank(*text) ? text : std::nullopt;
}

/// The editor never sees a stored secret, so it leaves the field empty to keep it.
void edit_secret(const VaultKey& key, std::optional<Secret>& stored, std::string_view given) {
    // Trimmed only to recognise the marker; any other text is encrypted with its white space,
    // which may be part of a password.
    if (trim(given) == clear_secret_marker) {
        stored.reset();
    } else if (!given.empty()) {
        stored = encrypt_secret(key, given);
    }
}

void edit_secrets(const VaultKey& key, HostConfig& host, const HostInput& input) {
    edit_secret(key, host.password, text_of(input.password));
    edit_secret(key, host.private_key_pem, text_of(input.private_key_pem));
    edit_secret(key, host.passphrase, text_of(input.passphrase));
    edit_secret(key, host.totp_secret, trim(text_of(input.totp_secret)));
    // An absent URL leaves the stored one alone, while a blank one removes it.
    if (!input.proxy_url) return;
    const std::string_view url = trim(input.proxy_url->text());
    if (url.empty()) {
        // Unlike the other secrets, the proxy URL is shown, without its credentials. When that
        // shown form comes back unchanged, the stored URL stays, credentials included; encrypting
        // it would lose the user name and password.
        host.proxy_url.reset();
    } else if (!shows_stored_proxy(key, host, url)) {
        host.proxy_url = encrypt_secret(key, url);
    }
}

void edit_session_options(const VaultKey& key, SessionOptions& stored, SessionOptions given) {
    for (auto* text : {&given.startup_command, &given.term_type, &given.encoding, &given.serial_parity,
                       &given.serial_flow_control}) {
        *text = non_blank(*text);
    }
    // Must come before the assignment below, which replaces the stored rules that masked replies
    // without text are taken from.
    given.login_triggers = build_login_triggers(key, std::move(given.login_triggers), stored.login_triggers);
    stored = std::move(given);
}

void edit_host(const VaultKey& key, HostConfig& host, const HostInput& input) {
    host.name = trim(input.name);
    host.group = non_blank(input.group).value_or(default_host_group);
    host.host = trim(input.host);
    // Port 0 means the protocol's own: 22 for ssh, 23 for telnet, and still 0 for serial.
    host.port = input.port != 0 ? input.port : default_port(input.protocol);
    host.username = trim(input.username);
    host.auth_type = input.auth_type;
    // Absent and blank differ here: without a path the stored one stays, a blank path removes it.
    // The jump host and the notes have no such distinction, and are cleared when absent.
    if (input.private_key_path) host.private_key_path = unless_blank(input.private_key_path);
    host.jump_host_id = unless_blank(input.jump_host_id);
    // The colour is drawn by the page's styles, and a host may come from another program's file.
    if (input.color_tag) host.color_tag = is_hex_color(*input.color_tag) ? *input.color_tag : default_color_tag;
    if (input.tags) host.tags = *input.tags;
    if (input.keepalive_sec) host.keepalive_sec = *input.keepalive_sec;
    host.notes = input.notes;
    host.protocol = input.protocol;
    edit_secrets(key, host, input);
    edit_session_options(key, host, input);
}

// An id that no host has is kept for the new host; only a missing or blank one gets a fresh UUID.
// Two inputs with the same new id in one batch thus edit one host, the later one last. The
// reference holds only until the next host is added, which may move the list.
HostConfig& find_or_add(Hosts& hosts, const std::optional<std::string>& id) {
    const auto found = id ? std::ranges::find(hosts, *id, &HostConfig::id) : hosts.end();
    if (found != hosts.end()) return *found;
    return hosts.emplace_back(HostConfig{.id = unless_blank(id).value_or(new_uuid()), .created_at = unix_seconds()});
}

}  // namespace

bool is_production_mark(std::string_view text) {
    const std::string tag = ascii_lower(trim(text));
    // " Prod-EU " counts, as "prod-eu"; "product" and "preprod" do not, since the Latin words need
    // a hyphen or underscore beside them or must stand alone. The Chinese words count anywhere in
    // the text.
    return tag == "prod" || tag == "production" || tag.starts_with("prod-") || tag.starts_with("prod_") ||
           tag.ends_with("-prod") || tag.ends_with("_prod") || tag.contains("生产") || tag.contains("线上");
}

bool is_marked_production(const HostConfig& host) {
    return is_production_mark(host.group) || std::ranges::any_of(host.tags, is_production_mark) ||
           is_production_mark(host.name);
}

std::vector<HostView> list_host_views(const CoreStorage& storage) {
    const auto hosts = storage.hosts.read();
    std::vector<HostView> views;
    views.reserve(hosts->size());
    for (const HostConfig& host : *hosts) views.push_back(host_view_from_config(storage.vault_key, host));
    return views;
}

Result<HostConfig> get_host_with_secrets(const CoreStorage& storage, std::string_view id) {
    const auto hosts = storage.hosts.read();
    const auto found = std::ranges::find(*hosts, id, &HostConfig::id);
    if (found == hosts->end()) return fail("host not found: {}", id);
    return decrypt_host_secrets(storage.vault_key, *found);
}

Result<HostView> upsert_host_input(CoreStorage& storage, const HostInput& input) {
    const auto views = TRY(upsert_host_inputs(storage, {&input, 1}));
    return views.front();
}

Result<std::vector<HostView>> upsert_host_inputs(CoreStorage& storage, std::span<const HostInput> inputs) {
    std::vector<HostView> views;
    // Nothing to change, so nothing is saved.
    if (inputs.empty()) return views;
    TRY(storage.hosts.commit([&](Hosts& hosts) -> Result<void> {
        for (const HostInput& input : inputs) {
            HostConfig& host = find_or_add(hosts, input.id);
            edit_host(storage.vault_key, host, input);
            views.push_back(host_view_from_config(storage.vault_key, host));
        }
        return {};
    }));
    return views;
}

Result<void> delete_host_record(CoreStorage& storage, std::string_view id) {
    return storage.hosts.commit([&](Hosts& hosts) -> Result<void> {
        // An unknown id removes nothing and is no error.
        std::erase_if(hosts, [&](const HostConfig& host) { return host.id == id; });
        return {};
    });
}

Result<void> record_host_connected(CoreStorage& storage, std::string_view id) {
    return storage.hosts.update([&](Hosts& hosts) {
        const auto found = std::ranges::find(hosts, id, &HostConfig::id);
        if (found != hosts.end()) found->last_connected_at = unix_seconds();
    });
}

std::vector<Secret> saved_secrets(const CoreStorage& storage) {
    std::vector<Secret> secrets;
    const auto keep = [&](const std::optional<Secret>& secret) {
        // Empty values are left out here and for the hosts below, since there is nothing in them
        // to mask.
        if (is_set(secret)) secrets.push_back(*secret);
    };
    for (HostConfig host : *storage.hosts.read()) {
        if (auto clear = decrypt_host_secrets(storage.vault_key, std::move(host))) {
            for (const Secret* secret : secrets_of(*clear)) {
                if (!secret->empty()) secrets.push_back(*secret);
            }
        }
    }
    if (const auto key = decrypt_ai_api_key(storage)) keep(*key);
    if (const auto cloud = decrypt_cloud_sync_secrets(storage)) {
        keep(cloud->password);
        keep(cloud->passphrase);
    }
    keep(Secret(storage.settings.read()->mcp.auth_token));
    return secrets;
}

std::shared_ptr<const std::vector<Secret>> known_saved_secrets(const CoreStorage& storage) {
    const auto hosts = storage.hosts.read();
    const auto settings = storage.settings.read();
    {
        // The lock is held just for the comparison, and again below to store the result. Two
        // threads that both find the cache stale each decrypt, and the later one's result stays.
        const auto cache = storage.saved_secret_cache.lock();
        if (cache->secrets && cache->hosts == hosts && cache->settings == settings) return cache->secrets;
    }
    // Decrypted outside the lock; a newer version read meanwhile is decrypted at the next call.
    auto secrets = std::make_shared<const std::vector<Secret>>(saved_secrets(storage));
    const auto cache = storage.saved_secret_cache.lock();
    *cache = SavedSecretCache{hosts, settings, secrets};
    return secrets;
}

}  // namespace tessaron
