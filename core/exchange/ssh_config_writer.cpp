/*
 * Turns saved hosts, or one open session, into the text of an OpenSSH client configuration. An
 * inventory built over the whole saved list gives out aliases and resolves jump hosts. The
 * selected hosts are then written in saved order, each as a block of option lines or, when it is
 * not SSH, as a single comment. Small helpers build the lines, and free text passes through the
 * quoting or comment helper on its way. An open session is traced back to its saved host where
 * possible, and otherwise gets a shorter block from its own fields.
 */
#include "exchange/ssh_config_writer.h"

#include <algorithm>
#include <map>
#include <set>

#include "base/text.h"
#include "session/ssh_session.h"

namespace tessaron {
namespace {

/// `text` as one argument. A value that the client cannot read would make it refuse the whole file.
std::string ssh_config_quote(std::string_view text) {
    std::string word = on_one_line(text);
    if (word.contains('"') || word.contains('\'') || word.ends_with('\\')) {
        // Backslashes are doubled before quotes are escaped, or those added for the quotes would
        // be doubled too. With a space in it, a value ending in a backslash would otherwise escape
        // its own closing quote.
        word = replace_all(replace_all(word, "\\", "\\\\"), "\"", "\\\"");
    }
    // A leading "#" would start a comment and a leading "=" would be taken for the separator after
    // the keyword.
    const bool plain =
        word.find_first_of(" \t\"'") == std::string::npos && !word.starts_with('#') && !word.starts_with('=');
    return plain ? word : fmt::format("\"{}\"", word);
}

std::string endpoint(std::string_view host, uint16_t port) {
    // Without brackets the port could not be told from the address: "::1" and 8080 give
    // "[::1]:8080".
    const bool bare_ipv6 = host.contains(':') && !host.starts_with('[');
    return ssh_config_quote(bare_ipv6 ? fmt::format("[{}]:{}", host, port) : fmt::format("{}:{}", host, port));
}

std::string comment(std::string_view text) {
    // A line break left in the text would put its remainder outside the comment, where the client
    // would read it as a directive.
    return fmt::format("# {}\n", on_one_line(text));
}

// The value is written as it stands, so free text has to be quoted by the caller.
std::string option(std::string_view keyword, const auto& value) {
    return fmt::format("    {} {}\n", keyword, value);
}

std::string text_option(std::string_view keyword, std::string_view value) {
    // A blank value gives no line at all, since the client rejects a keyword without an argument.
    return is_blank(value) ? "" : option(keyword, ssh_config_quote(trim(value)));
}

// Takes a saved host or an open session, as both have `host`, `port` and `username`.
std::string login_lines(std::string_view alias, const auto& login) {
    // The "%" before an IPv6 zone would be read as the start of a token.
    const std::string address = login.host.contains(':') ? replace_all(login.host, "%", "%%") : login.host;
    std::string lines = fmt::format("Host {}\n", alias) + text_option("HostName", address);
    if (login.port != default_port(HostProtocol::ssh)) lines += option("Port", login.port);
    return lines + text_option("User", login.username);
}

std::string tunnel_line(const TunnelRoute& tunnel) {
    // To the client an empty address means every interface.
    const std::string local = endpoint(non_blank(tunnel.local_host).value_or(default_bind_host), tunnel.local_port);
    const std::string_view remote_host = trim(tunnel.remote_host);
    const std::string remote = endpoint(remote_host, tunnel.remote_port);
    switch (tunnel.kind) {
        // Each end was quoted on its own, so the space between them still separates two arguments.
        case TunnelKind::local: return option("LocalForward", local + " " + remote);
        case TunnelKind::dynamic: return option("DynamicForward", local);
        case TunnelKind::remote: break;
    }
    const bool any_address = remote_host.empty() || remote_host == "*";
    // Here the remote end listens and comes first, and the local end is the target.
    return option("RemoteForward", (any_address ? std::to_string(tunnel.remote_port) : remote) + " " + local);
}

/// The saved hosts by id, each with an alias of its own.
class Inventory {
public:
    // Keeps pointers and views into `saved`, which must outlive the inventory and stay unchanged.
    explicit Inventory(const std::vector<HostView>& saved) {
        std::vector<const HostView*> hosts;
        for (const HostView& host : saved) {
            // Of hosts that share an id, the first is the one found by it.
            by_id_.try_emplace(host.id, &host);
            hosts.push_back(&host);
        }
        // The others get no block, so they take no name from a host that does.
        std::ranges::stable_partition(hosts, [](const HostView* host) { return host->protocol == HostProtocol::ssh; });
        assign_aliases(hosts);
    }

    // Looked up by address, so `host` must be an element of the list given to the constructor; a
    // copy makes `at` throw.
    const std::string& alias_of(const HostView& host) const { return aliases_.at(&host); }

    const HostView* jump_host_of(const HostView& host) const {
        return host.jump_host_id ? find(*host.jump_host_id) : nullptr;
    }

    std::set<std::string_view> with_jump_hosts(const std::vector<std::string>& ids) const {
        std::set<std::string_view> selected;
        for (const std::string& id : ids) {
            // The walk ends at an unknown id, at a host without a jump host, or at one already
            // selected, so a cycle of jump hosts cannot loop forever.
            const HostView* host = find(id);
            while (host && selected.insert(host->id).second) host = jump_host_of(*host);
        }
        return selected;
    }

private:
    const HostView* find(std::string_view id) const {
        const auto found = by_id_.find(id);
        return found == by_id_.end() ? nullptr : found->second;
    }

    /// The first of a name keeps it; the others are numbered, around the names that are taken.
    void assign_aliases(const std::vector<const HostView*>& hosts) {
        // The last number tried for each name. Every alias in use has an entry here, so it also
        // serves as the set of taken names.
        std::map<std::string, int> last_number;
        std::vector<const HostView*> namesakes;
        for (const HostView* host : hosts) {
            const std::string& alias = aliases_[host] = ssh_config_host_alias(host->name, host->host);
            if (!last_number.try_emplace(alias, 1).second) namesakes.push_back(host);
        }
        // Numbering waits until all first names are in. For "web", "web" and "web-2", the second
        // "web" finds "web-2" taken and becomes "web-3".
        for (const HostView* host : namesakes) {
            const std::string name = aliases_[host];
            do {
                aliases_[host] = fmt::format("{}-{}", name, ++last_number[name]);
            } while (!last_number.try_emplace(aliases_[host], 1).second);
        }
    }

    std::map<std::string_view, const HostView*> by_id_;
    std::map<const HostView*, std::string> aliases_;
};

std::string note_lines(const HostView& host) {
    std::string lines = comment(fmt::format("{} [{}]", host.name, host.group));
    const std::string notes = non_blank(host.notes).value_or("");
    for (const std::string_view line : split_lines(notes)) lines += comment(line);
    return lines;
}

std::string host_block(const HostView& host, const Inventory& inventory) {
    std::string block = login_lines(inventory.alias_of(host), host);
    if (const auto path = non_blank(host.private_key_path)) {
        // Without IdentitiesOnly the client may also offer the agent's other keys, and a server
        // can end the login after too many of them.
        block += text_option("IdentityFile", *path) + option("IdentitiesOnly", "yes");
    }
    if (host.keepalive_sec != 0) block += option("ServerAliveInterval", host.keepalive_sec);
    if (host.forward_agent) block += option("ForwardAgent", "yes");
    // The name resolves through the jump host's own block, which is why a selection is widened
    // with `with_jump_hosts`.
    if (const HostView* jump = inventory.jump_host_of(host)) block += option("ProxyJump", inventory.alias_of(*jump));
    for (const SavedTunnelSpec& tunnel : host.auto_tunnels) {
        if (tunnel.enabled) block += tunnel_line(tunnel.route);
    }
    return block;
}

std::string host_entry(const HostView& host, const Inventory& inventory, bool include_notes) {
    if (host.protocol == HostProtocol::ssh)
        return (include_notes ? note_lines(host) : "") + host_block(host, inventory);
    const char* kind = host.protocol == HostProtocol::telnet ? "Telnet" : "Serial";
    return comment(fmt::format("Skipped {} session: {} ({}:{})", kind, host.name, host.host, host.port));
}

}  // namespace

std::string ssh_config_host_alias(std::string_view name, std::string_view host) {
    std::string alias;
    for (const char c : trim(is_blank(name) ? host : name)) {
        if (is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_') {
            // A run of other characters becomes one dash: "db (prod) #1" gives "db-prod-1". Spaces
            // and the pattern characters "*", "?" and "!" cannot get through, so the alias needs
            // no quoting.
            alias += c;
        } else if (!alias.ends_with('-')) {
            alias += '-';
        }
    }
    // A name with no usable character, such as one wholly in Chinese, is empty once its dashes are
    // trimmed, and `Host` needs a name.
    return non_blank(trim(alias, "-")).value_or("tessaron-host");
}

std::string render_ssh_config(const std::vector<HostView>& saved, const std::vector<std::string>& ids,
                              bool include_notes) {
    const Inventory inventory(saved);
    const auto selected = inventory.with_jump_hosts(ids);
    std::string text = comment("Exported by Tessaron SSH Workbench") + "\n";
    for (const HostView& host : saved) {
        // Tests `ids` and not `selected`: ids that match no saved host select nothing, rather than
        // everything.
        if (ids.empty() || selected.contains(host.id)) text += host_entry(host, inventory, include_notes) + "\n";
    }
    return text;
}

std::string render_session_ssh_config(const std::vector<HostView>& saved, const ActiveSessionInfo& session,
                                      bool include_notes) {
    auto source = std::ranges::find_if(saved, [&](const HostView& host) { return host.id == session.source_host_id; });
    if (source == saved.end()) {
        // Falls back to the first saved host with the same address, port and user name.
        source = std::ranges::find_if(saved, [&](const HostView& host) {
            return host.host == session.host && host.port == session.port && host.username == session.username;
        });
    }
    if (source != saved.end()) return render_ssh_config(saved, {source->id}, include_notes);
    return comment("Exported active SSH session by Tessaron") +
           login_lines(ssh_config_host_alias(session.host_label, session.host), session) +
           text_option("IdentityFile", session.private_key_path.value_or("")) +
           option("ServerAliveInterval", default_keepalive_sec);
}

}  // namespace tessaron
