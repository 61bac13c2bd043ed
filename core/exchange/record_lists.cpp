#include "exchange/record_lists.h"

#include <fmt/ranges.h>

#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/clock.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "crypto/stored_secret.h"
#include "exchange/foreign_text.h"
#include "storage/host_secrets.h"
#include "storage/host_store.h"
#include "storage/settings.h"
#include "storage/snippet_store.h"

namespace tessaron {
namespace {

/// After the name of a record that an import added beside one of the user's own with the same id.
constexpr std::string_view imported_copy_mark = "(导入副本)";

struct SecretField {
    std::optional<Secret> HostConfig::* member;
    std::string_view noun;
    bool trimmed = false;
};

constexpr std::array secret_fields{
    SecretField{&HostConfig::password, "secret"},           SecretField{&HostConfig::private_key_pem, "private key"},
    SecretField{&HostConfig::passphrase, "key passphrase"}, SecretField{&HostConfig::totp_secret, "TOTP secret", true},
    SecretField{&HostConfig::proxy_url, "proxy URL", true},
};

Result<HostConfig> host_export_copy(const VaultKey& key, HostConfig host, bool include_secrets) {
    if (include_secrets) {
        const std::string label =
            fmt::format("'{}' ({}@{}:{}, id {})", host.name, host.username, host.host, host.port, host.id);
        return with_context(decrypt_host_secrets(key, std::move(host)),
                            "a secret of host {} cannot be read, so no export with secrets can be made; save the host "
                            "with its secrets again, or export without secrets",
                            label);
    }
    host.proxy_url = host_view_from_config(key, host).proxy_url;
    for (const auto credential : host_credentials) (host.*credential).reset();
    clear_masked_replies(host.login_triggers);
    return host;
}

/// Encrypts a value that is in clear or already under this key.
Result<Secret> secure(const VaultKey& key, std::string_view value, std::string_view noun) {
    const auto plain = decrypt_secret(key, value);
    if (!plain) {
        return fail(
            "cannot import encrypted {} from another vault; export an encrypted .tessaron.json backup bundle instead",
            noun);
    }
    return encrypt_secret(key, plain->text());
}

Result<void> secure_secrets(const VaultKey& key, HostConfig& host) {
    for (const auto& [member, noun, trimmed] : secret_fields) {
        std::optional<Secret>& secret = host.*member;
        if (secret) secret = TRY(secure(key, trimmed ? trim(secret->text()) : secret->text(), noun));
        if (!is_set(secret)) secret.reset();
    }
    for (LoginTriggerRule& rule : host.login_triggers) {
        if (rule.mask_secret) rule.send = TRY(secure(key, rule.send.text(), "login trigger secret"));
    }
    return ok();
}

/// What a host's secrets are given for: the server, the login and the way there. A proxy counts by its address alone,
/// since an export leaves out its credentials.
auto route_of(const VaultKey& key, const HostConfig& host) {
    std::optional<std::string> proxy;
    if (is_set(host.proxy_url)) {
        const auto url = decrypt_secret(key, host.proxy_url->text());
        proxy = url ? strip_url_credentials(url->text()) : std::optional<std::string>("?");
    }
    return std::tuple(host.protocol, ascii_lower(trim(host.host)), host.port, std::string(trim(host.username)),
                      std::move(proxy), host.jump_host_id.value_or(""));
}

/// A stored reply is typed where its rule says: the same prompt, read the same way.
bool is_same_trigger(const LoginTriggerRule& rule, const LoginTriggerRule& stored) {
    return stored.mask_secret && stored.id == rule.id && trim(stored.expect) == trim(rule.expect) &&
           stored.is_regex == rule.is_regex;
}

/// The stored proxy URL, credentials and all, where `host` names the same proxy: an export leaves them out.
void take_stored_proxy(const VaultKey& key, HostConfig& host, const HostConfig& stored) {
    if (!host.proxy_url) return;
    const auto url = decrypt_secret(key, host.proxy_url->text());
    if (url && shows_stored_proxy(key, stored, url->text())) host.proxy_url = stored.proxy_url;
}

bool is_same_route(const VaultKey& key, HostConfig host, const HostConfig& stored) {
    take_stored_proxy(key, host, stored);
    return route_of(key, host) == route_of(key, stored);
}

/// Otherwise importing an export without secrets would erase every password. Only for a host on its own route, so
/// that a file cannot send them to another server, through another proxy or jump host, or in the clear; a reply stays
/// with its own prompt only, so that a file cannot have it typed at another.
void inherit_secrets(const VaultKey& key, HostConfig& host, const HostConfig& stored) {
    for (LoginTriggerRule& rule : host.login_triggers) {
        if (!rule.mask_secret || !rule.send.empty()) continue;
        const auto same =
            std::ranges::find_if(stored.login_triggers, std::bind_front(is_same_trigger, std::cref(rule)));
        if (same != stored.login_triggers.end()) rule.send = same->send;
    }
    take_stored_proxy(key, host, stored);
    for (const auto credential : host_credentials) {
        if (!(host.*credential)) host.*credential = stored.*credential;
    }
}

/// Whether `host` would do anything once connected that `stored` does not: type another command at the start or
/// another reply at a prompt, open another tunnel, or forward the agent. Dropping one of them plants nothing. Masked
/// replies are encrypted anew on every import, so they count by their prompts.
bool adds_actions(const HostConfig& host, const HostConfig& stored) {
    const auto shown = [](LoginTriggerRule rule) {
        if (rule.mask_secret) rule.send = {};
        return json::to_text(rule);
    };
    const auto has_trigger = [&](const LoginTriggerRule& rule) {
        return std::ranges::any_of(stored.login_triggers, [&](const auto& own) { return shown(own) == shown(rule); });
    };
    const auto has_tunnel = [&](const SavedTunnelSpec& tunnel) {
        return std::ranges::any_of(stored.auto_tunnels,
                                   [&](const auto& own) { return json::to_text(own) == json::to_text(tunnel); });
    };
    return (!is_blank(host.startup_command.value_or("")) && host.startup_command != stored.startup_command) ||
           !std::ranges::all_of(host.login_triggers, has_trigger) ||
           !std::ranges::all_of(host.auto_tunnels, has_tunnel) || (host.forward_agent && !stored.forward_agent);
}

/// Whether `host` would take from the agent's rules what `stored` gives them: a production host's changes rate higher
/// and no earlier grant covers them, and its group, tags and name are what say that it is one.
bool loosens_agent_rules(const HostConfig& host, const HostConfig& stored) {
    return is_marked_production(stored) && !is_marked_production(host);
}

/// Whether another record of `stored` than the one of `id` bears `name` or one that looks like it: in another case,
/// with invisible characters, or with letters of another script that look the same.
template <typename Record>
bool is_name_taken(const std::vector<Record>& stored, std::string_view id, std::string_view name, auto name_of) {
    const std::string skeleton = name_skeleton(name);
    return std::ranges::any_of(
        stored, [&](const Record& own) { return own.id != id && name_skeleton(own.*name_of) == skeleton; });
}

/// `name` with the mark, once.
std::string marked_as_copy(std::string_view name) {
    return name.ends_with(imported_copy_mark) ? std::string(name) : fmt::format("{} {}", name, imported_copy_mark);
}

/// Agents and people find a host by its name, so a file's record that bears the name of another of the user's is
/// marked, whatever its id.
template <typename Record>
void mark_if_named_like_another(const std::vector<Record>& stored, Record& record, auto name_of) {
    if (is_name_taken(stored, record.id, record.*name_of, name_of)) record.*name_of = marked_as_copy(record.*name_of);
}

/// Whether `host` would let the connection take the old algorithms that `stored` refuses, which a machine in the way
/// could break.
bool weakens_connection(const HostConfig& host, const HostConfig& stored) {
    return host.legacy_compat && !stored.legacy_compat;
}

/// Whether a file's record may stand in for the user's record of its id: the same route to the same login, as strong
/// a connection, nothing more once connected, and the agent's rules for it as strict.
bool may_stand_in_for(const VaultKey& key, const HostConfig& host, const HostConfig& stored) {
    return is_same_route(key, host, stored) && !weakens_connection(host, stored) && !adds_actions(host, stored) &&
           !loosens_agent_rules(host, stored);
}

/// Which of a file's records give up the id of the user's record that they name, by their place in the file, and the
/// new id that the file's other records reach each such id by. A record whose jump host is so given a new id goes
/// through the file's jump host, not the user's, and so gives up its id too.
struct Renaming {
    std::vector<bool> at;
    std::map<std::string, std::string, std::less<>> ids;
};

Renaming renaming_of(const VaultKey& key, const std::vector<HostConfig>& stored,
                     const std::vector<HostConfig>& imported) {
    Renaming renaming{.at = std::vector<bool>(imported.size())};
    for (bool again = true; again;) {
        again = false;
        for (size_t i = 0; i < imported.size(); ++i) {
            const HostConfig& host = imported[i];
            const auto own = std::ranges::find(stored, host.id, &HostConfig::id);
            if (renaming.at[i] || own == stored.end()) continue;
            const bool via_renamed = host.jump_host_id && renaming.ids.contains(*host.jump_host_id);
            if (!via_renamed && may_stand_in_for(key, host, *own)) continue;
            renaming.at[i] = again = true;
            renaming.ids.try_emplace(host.id, new_uuid());
        }
    }
    return renaming;
}

/// Gives each record that gave up its id a new one, the first of each file id the one that the file's other records
/// reach it by, and has each record reach the file's records by their new ids.
void rename(std::vector<HostConfig>& hosts, const Renaming& renaming) {
    std::set<std::string, std::less<>> handed_out;
    for (size_t i = 0; i < hosts.size(); ++i) {
        HostConfig& host = hosts[i];
        if (renaming.at[i]) {
            // A second record of the same id is a record of its own.
            host.id = handed_out.insert(host.id).second ? renaming.ids.at(host.id) : new_uuid();
        }
        if (!host.jump_host_id) continue;
        if (const auto found = renaming.ids.find(*host.jump_host_id); found != renaming.ids.end()) {
            host.jump_host_id = found->second;
        }
    }
}

/// Switches off what of a file's host would reach into the user's side or act in the user's name, and says what it
/// was. A startup command has no switch, so it is moved to the note, whole and with its invisible characters as codes.
std::vector<std::string> switch_off_reach(SessionOptions& host) {
    std::vector<std::string> held;
    if (host.forward_agent) {
        host.forward_agent = false;
        held.emplace_back("SSH 代理转发");
    }
    bool tunnels = false;
    for (SavedTunnelSpec& tunnel : host.auto_tunnels) tunnels = std::exchange(tunnel.enabled, false) || tunnels;
    if (tunnels) held.emplace_back("自动隧道 (已导入，未启用)");
    bool triggers = false;
    for (LoginTriggerRule& rule : host.login_triggers) triggers = std::exchange(rule.enabled, false) || triggers;
    if (triggers) held.emplace_back("登录触发器 (已导入，未启用)");
    if (const auto command = non_blank(host.startup_command)) {
        held.push_back(fmt::format("启动命令 (未执行，原文: {})", peer_text(*command, command->size())));
    }
    host.startup_command.reset();
    return held;
}

std::string held_back_note(const std::vector<std::string>& held) {
    return fmt::format("{}；确认信任此主机后，可在主机设置中开启", fmt::join(held, "、"));
}

/// A host that a file adds beside the user's own reaches into the user's side, and acts in the user's name, only once
/// the user has turned that on: it is the file's server that would use the user's agent, a tunnel that would open a
/// way into the user's network or a port on this machine, and a startup command or a trigger's reply that would be
/// typed into a session that the user logged in, on whatever server the address leads to. What it brings is kept,
/// switched off, with a note.
void hold_back_reach(HostConfig& host) {
    if (const auto held = switch_off_reach(host); !held.empty()) {
        mark_incomplete(host.tags, host.notes, held_back_note(held));
    }
}

/// A merged host replaces the stored one of its id, keeping the stored secrets that it lacks (`inherit_secrets`), as
/// long as it may stand in for it. Any other is added beside the user's own, with a new id and only the secrets that
/// it brings: a file never has the user's login sent elsewhere or a command run with it, and the agent's policies and
/// grants, which name the host by its id, stay with the user's host.
void merge_hosts(const VaultKey& key, std::vector<HostConfig>& stored, std::vector<HostConfig> imported,
                 Provenance from) {
    // The user's own sync, which its passphrase vouches for, replaces by id whatever changed.
    const Renaming renaming = from == Provenance::file ? renaming_of(key, stored, imported)
                                                       : Renaming{.at = std::vector<bool>(imported.size())};
    rename(imported, renaming);
    std::unordered_map<std::string, size_t> positions;
    for (size_t i = 0; i < stored.size(); ++i) positions.try_emplace(stored[i].id, i);
    // Only a record that stands in for one of these is the user's; one that repeats an id of the file's own is not.
    const std::unordered_map<std::string, size_t> users_own = positions;
    for (size_t i = 0; i < imported.size(); ++i) {
        HostConfig& host = imported[i];
        // Beside the user's own of that id, it must not pass for it.
        if (renaming.at[i]) host.name = marked_as_copy(host.name);
        if (from == Provenance::file) mark_if_named_like_another(stored, host, &HostConfig::name);
        const auto found = positions.find(host.id);
        if (from == Provenance::file && (renaming.at[i] || !users_own.contains(host.id))) hold_back_reach(host);
        if (found != positions.end()) {
            HostConfig& own = stored[found->second];
            if (is_same_route(key, host, own)) inherit_secrets(key, host, own);
            own = std::move(host);
            continue;
        }
        positions.try_emplace(host.id, stored.size());
        stored.push_back(std::move(host));
    }
}

/// Without merge the file's list replaces the user's, and a record keeps the id of one of the user's only where it
/// may stand in for it: the agent's policies and grants for the user's host never come to name another server.
void replace_hosts(const VaultKey& key, std::vector<HostConfig>& stored, std::vector<HostConfig> imported,
                   Provenance from) {
    if (from == Provenance::file) {
        rename(imported, renaming_of(key, stored, imported));
        for (HostConfig& host : imported) {
            if (std::ranges::find(stored, host.id, &HostConfig::id) == stored.end()) hold_back_reach(host);
        }
    }
    stored = std::move(imported);
}

/// An imported snippet that reuses an id, the built-in ones included, is added beside the user's own; it never
/// rewrites a command that the user runs with one click.
void add_snippets(std::vector<Snippet>& stored, const std::vector<Snippet>& imported, Provenance from) {
    // A copy added by an earlier import of the same pack counts as the same, so that importing twice adds it once.
    const auto content = [](Snippet snippet) {
        snippet.id.clear();
        const std::string marked = fmt::format(" {}", imported_copy_mark);
        if (snippet.title.ends_with(marked)) snippet.title.resize(snippet.title.size() - marked.size());
        return json::to_text(snippet);
    };
    for (Snippet snippet : imported) {
        const auto taken = std::ranges::find(stored, snippet.id, &Snippet::id);
        if (from == Provenance::own_sync && taken != stored.end()) {
            *taken = std::move(snippet);
            continue;
        }
        if (std::ranges::any_of(stored, [&](const Snippet& own) { return content(own) == content(snippet); })) continue;
        if (taken != stored.end()) {
            snippet.id = new_uuid();
            snippet.title = fmt::format("{} {}", snippet.title, imported_copy_mark);
        }
        if (from == Provenance::file) mark_if_named_like_another(stored, snippet, &Snippet::title);
        stored.push_back(std::move(snippet));
    }
}

}  // namespace

void hold_back_reach(HostInput& host) {
    if (const auto held = switch_off_reach(host); !held.empty()) mark_incomplete(host, held_back_note(held));
}

void mark_names_of_stored_hosts(const std::vector<HostConfig>& stored, std::vector<HostInput>& imported) {
    for (HostInput& host : imported) {
        if (is_name_taken(stored, host.id.value_or(""), host.name, &HostConfig::name))
            host.name = marked_as_copy(host.name);
    }
}

Result<std::vector<HostConfig>> hosts_for_export(const CoreStorage& storage, bool include_secrets) {
    std::vector<HostConfig> hosts = *storage.hosts.read();
    for (HostConfig& host : hosts) host = TRY(host_export_copy(storage.vault_key, std::move(host), include_secrets));
    return hosts;
}

Result<std::vector<HostView>> import_hosts_from_json(CoreStorage& storage, std::string_view text, bool merge) {
    auto hosts = TRY(read_host_array(text));
    TRY(prepare_imported_hosts(storage.vault_key, hosts));
    TRY(store_imported_hosts(storage, hosts, merge));
    return list_host_views(storage);
}

Result<std::vector<Snippet>> import_snippets_from_json(CoreStorage& storage, std::string_view text, bool merge) {
    auto snippets = TRY(with_context(json::from_text<std::vector<Snippet>>(text),
                                     "invalid snippets JSON: expected an array of Snippet objects"));
    TRY(prepare_imported_snippets(snippets));
    TRY(store_imported_snippets(storage, snippets, merge));
    return list_snippet_records(storage);
}

Result<std::vector<HostConfig>> read_host_array(std::string_view text) {
    return with_context(json::from_text<std::vector<HostConfig>>(text),
                        "invalid hosts JSON: expected an array of Host objects");
}

Result<void> prepare_imported_hosts(const VaultKey& key, std::vector<HostConfig>& hosts) {
    const int64_t now = unix_seconds();
    for (HostConfig& host : hosts) {
        if (is_blank(host.host)) return fail("each imported host must have a non-empty host address");
        host.host = std::string(trim(host.host));
        host.name = non_blank(host.name).value_or(host.host);
        if (is_blank(host.id)) host.id = new_uuid();
        if (is_blank(host.group)) host.group = default_host_group;
        if (host.port == 0) host.port = default_port(host.protocol);
        if (host.created_at == 0) host.created_at = now;
        // The page draws the colour with its styles.
        if (!is_hex_color(host.color_tag)) host.color_tag = default_color_tag;
        // A key file on a share would be fetched, with the user's credentials on Windows, at every connection.
        if (const auto refusal = foreign_path_refusal(host.private_key_path.value_or(""))) {
            mark_incomplete(host.tags, host.notes, fmt::format("私钥路径 {} ({})", *host.private_key_path, *refusal));
            host.private_key_path.reset();
        }
        // A serial host opens its device at every connection, which may as well be a share or another terminal.
        if (host.protocol == HostProtocol::serial) {
            if (const auto refusal = foreign_serial_port_refusal(host.host)) {
                mark_incomplete(host.tags, host.notes, fmt::format("串口设备 {} ({})", host.host, *refusal));
                host.host.clear();
            }
        }
        TRY(secure_secrets(key, host));
    }
    return ok();
}

Result<void> prepare_imported_snippets(std::vector<Snippet>& snippets) {
    for (Snippet& snippet : snippets) {
        snippet.title = std::string(trim(snippet.title));
        snippet.command = std::string(trim(snippet.command));
        if (snippet.title.empty() || snippet.command.empty()) {
            return fail("each imported snippet must have non-empty title and command");
        }
        if (is_blank(snippet.id)) snippet.id = new_uuid();
        if (is_blank(snippet.category)) snippet.category = "General";
    }
    return ok();
}

Result<void> store_imported_hosts(CoreStorage& storage, const std::vector<HostConfig>& hosts, bool merge,
                                  Provenance from) {
    return storage.hosts.update([&](std::vector<HostConfig>& stored) {
        if (merge) {
            merge_hosts(storage.vault_key, stored, hosts, from);
        } else {
            replace_hosts(storage.vault_key, stored, hosts, from);
        }
    });
}

Result<void> store_imported_snippets(CoreStorage& storage, const std::vector<Snippet>& snippets, bool merge,
                                     Provenance from) {
    return storage.snippets.update([&](std::vector<Snippet>& stored) {
        if (merge) {
            add_snippets(stored, snippets, from);
        } else {
            stored = snippets;
        }
    });
}

}  // namespace tessaron
