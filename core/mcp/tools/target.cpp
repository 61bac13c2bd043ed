#include "mcp/tools/target.h"

#include "base/async.h"
#include "base/text.h"
#include "mcp/same_server.h"
#include "mcp/tools/best_match.h"
#include "platform/known_folders.h"
#include "session/close_session.h"
#include "session/open_session.h"
#include "session/session_registry.h"
#include "storage/host_store.h"

namespace tessaron::mcp {
namespace {

using Hosts = std::vector<HostConfig>;

ResolvedTarget unresolved(const Failure& failure) {
    return {.error = failure.error()};
}

ResolvedTarget saved_host_target(const HostConfig& host) {
    return {{.label = fmt::format("{} ({}@{}:{})", host.name, host.username, host.host, host.port),
             .grant_key = "host:" + host.id,
             .host_id = host.id,
             .name = host.name,
             .group = host.group,
             .tags = host.tags},
            nullptr,
            host.protocol,
            std::nullopt,
            host.protocol == HostProtocol::serial ? "" : host.host,
            host.port};
}

ResolvedTarget session_target(TessaronCore& core, const Hosts& hosts, const std::string& session_id) {
    const auto session = core.sessions().get_ssh_session(session_id);
    if (!session) return {{.label = "session:" + session_id, .grant_key = session_id}, nullptr, {}, session.error()};

    const ActiveSessionInfo info = (*session)->info();
    const HostConfig* host = best_match(
        hosts, [&](const HostConfig& saved) { return saved.id == info.source_host_id; },
        [&](const HostConfig& saved) {
            return equals_ignore_ascii_case(saved.host, info.host) && saved.port == info.port &&
                   saved.username == info.username;
        });
    ResolvedTarget target = host ? saved_host_target(*host) : ResolvedTarget{{.label = info.host_label}};
    target.grant_key = session_id;
    target.home_dir = info.home_dir;
    target.session = *session;
    target.protocol = HostProtocol::ssh;
    target.address = info.host;
    target.port = info.port;
    return target;
}

std::optional<std::string> open_session_of(TessaronCore& core, const std::string& host_id) {
    const auto sessions = core.sessions().list_active_sessions();
    const auto found = std::ranges::find(sessions, host_id, &ActiveSessionInfo::source_host_id);
    return found == sessions.end() ? std::nullopt : std::optional(found->session_id);
}

/// An open session of the host that reaches the server its record names now, by the same way: a session kept open
/// while the host was saved with another address, account, proxy or jump host reaches a server nobody judged.
std::optional<std::string> reaching_session_of(TessaronCore& core, const std::string& host_id) {
    const auto record = get_host_with_secrets(core.storage(), host_id);
    if (!record) return std::nullopt;
    const auto route = core.ssh_connector().route_of(*record);
    if (!route) return std::nullopt;
    for (const ActiveSessionInfo& info : core.sessions().list_active_sessions()) {
        if (info.source_host_id != host_id) continue;
        // Not an SSH session, or one whose route was not known: only the address can tell.
        const auto session = core.sessions().get_ssh_session(info.session_id);
        if (!session) return info.session_id;
        // One whose server allows few channels, all held by its files, would refuse the call its own.
        if ((*session)->info().route == *route && !(*session)->files_hold_scarce_channel()) return info.session_id;
    }
    return std::nullopt;
}

const HostConfig* find_host_by_name(const Hosts& hosts, const std::string& name) {
    const std::string lower = unicode_lower(name);
    return best_match(
        hosts, [&](const HostConfig& host) { return host.name == name; },
        [&](const HostConfig& host) { return unicode_lower(host.name) == lower; },
        [&](const HostConfig& host) { return unicode_lower(host.host) == lower; },
        [&](const HostConfig& host) { return unicode_lower(host.name).contains(lower); });
}

ResolvedTarget named_host_target(TessaronCore& core, const Hosts& hosts, const Arguments& arguments) {
    if (const auto id = arguments.text("host_id")) {
        if (const auto host = std::ranges::find(hosts, *id, &HostConfig::id); host != hosts.end()) {
            return saved_host_target(*host);
        }
        // A session outlives the deletion of its host.
        if (const auto session_id = open_session_of(core, *id)) return session_target(core, hosts, *session_id);
        return unresolved(fail("host not found: {}", *id));
    }
    const auto name = arguments.text("host_name");
    if (!name) return unresolved(fail("either session_id, host_id, or host_name must be provided"));
    const HostConfig* host = find_host_by_name(hosts, *name);
    return host ? saved_host_target(*host) : unresolved(fail("saved host matching '{}' not found", *name));
}

ResolvedTarget exact_host_target(const Hosts& hosts, const Arguments& arguments) {
    const auto name = arguments.text("host_name") ? arguments.text("host_name") : arguments.text("host_id");
    if (!name) return unresolved(fail("session_id or host_name is required"));
    const HostConfig* host = best_match(
        hosts, [&](const HostConfig& saved) { return saved.id == *name || saved.name == *name; },
        [&](const HostConfig& saved) { return equals_ignore_ascii_case(saved.name, *name); });
    return host ? saved_host_target(*host) : unresolved(fail("saved host not found: '{}'", *name));
}

ResolvedTarget adhoc_target(const Arguments& arguments) {
    const std::string host = arguments.text("host").value_or("ad-hoc");
    const uint64_t port = arguments.number("port").value_or(22);
    ResolvedTarget target{{.label = fmt::format("{}@{} (ad-hoc)", arguments.text("username").value_or("unknown"), host),
                           .grant_key = "adhoc:" + host,
                           .adhoc = true}};
    target.address = arguments.text("host").value_or("");
    target.jump_host_id = arguments.text("jump_host_id");
    target.port = port <= UINT16_MAX ? static_cast<uint16_t>(port) : 22;
    return target;
}

}  // namespace

ResolvedTarget resolve_target(TessaronCore& core, Addressing addressing, const Arguments& arguments) {
    using enum Addressing;
    if (addressing == none) return {};
    if (addressing == host_or_adhoc && !arguments.text("host_id") && !arguments.text("host_name")) {
        return adhoc_target(arguments);
    }
    const auto hosts = core.storage().hosts.read();
    if (const auto session_id = arguments.text("session_id")) {
        ResolvedTarget target = session_target(core, *hosts, *session_id);
        if (addressing == any_session) target.error.reset();
        return target;
    }
    if (addressing == session || addressing == any_session) return unresolved(missing_argument("session_id"));
    return addressing == exact_host ? exact_host_target(*hosts, arguments) : named_host_target(core, *hosts, arguments);
}

namespace {

using Identities = std::map<std::string, std::set<std::string>, std::less<>>;

/// The jump hosts of `first`, nearest first, each once.
std::vector<const HostConfig*> jump_chain(const Hosts& hosts, std::optional<std::string> first) {
    constexpr size_t longest_chain = 16;
    std::vector<const HostConfig*> chain;
    while (first && chain.size() < longest_chain) {
        const auto hop = std::ranges::find(hosts, *first, &HostConfig::id);
        if (hop == hosts.end() || std::ranges::find(chain, &*hop) != chain.end()) break;
        chain.push_back(&*hop);
        first = hop->jump_host_id;
    }
    return chain;
}

/// Looks the names up side by side, so that a slow name costs one time limit, not one each.
Async<Identities> look_up(std::set<std::string> names) {
    Identities found;
    std::vector<Task<void>> lookups;
    for (const std::string& name : names) {
        lookups.push_back([](std::string name, Identities& found) -> Task<void> {
            auto identity = co_await server_identity(name);
            found[name] = std::move(identity);
            co_return ok();
        }(name, found));
    }
    std::ignore = co_await when_all(std::move(lookups));
    co_return found;
}

/// A name that was not looked up, as when the call was cancelled meanwhile, stands for itself.
std::set<std::string> identity_of(const Identities& identities, const std::string& name) {
    const auto found = identities.find(name);
    return found == identities.end() ? std::set<std::string>{name} : found->second;
}

/// The saved hosts but `except` that name the server at `address` and `port`.
std::vector<McpSavedHostRef> hosts_of_server(const Hosts& hosts, const Identities& identities,
                                             const std::string& address, uint16_t port,
                                             const std::optional<std::string>& except) {
    const std::set<std::string> identity = identity_of(identities, address);
    std::vector<McpSavedHostRef> found;
    for (const HostConfig& host : hosts) {
        if (host.protocol == HostProtocol::serial || host.port != port || host.id == except) continue;
        const std::set<std::string> other = identity_of(identities, host.host);
        if (std::ranges::any_of(other, [&](const std::string& name) { return identity.contains(name); })) {
            found.push_back({host.id, host.name, host.group, host.tags});
        }
    }
    return found;
}

/// A server reached through a jump host, a forwarded port or an address that is not this machine's own may still be
/// this machine: its host key tells.
bool shows_this_machines_key(TessaronCore& core, const ResolvedTarget& target) {
    return trusted_key_is_this_machines(core.storage(), target.address, target.port, platform::ssh_server_folder());
}

}  // namespace

Async<> find_same_server(TessaronCore& core, ResolvedTarget& target) {
    const auto hosts = core.storage().hosts.read();
    const auto own = target.host_id ? std::ranges::find(*hosts, *target.host_id, &HostConfig::id) : hosts->end();
    const auto chain = jump_chain(*hosts, own == hosts->end() ? target.jump_host_id : own->jump_host_id);

    std::set<uint16_t> ports;
    std::set<std::string> names;
    if (!target.address.empty()) {
        ports.insert(target.port);
        names.insert(target.address);
    }
    for (const HostConfig* hop : chain) {
        ports.insert(hop->port);
        names.insert(hop->host);
    }
    for (const HostConfig& host : *hosts) {
        if (ports.contains(host.port)) names.insert(host.host);
    }
    const Identities identities = co_await look_up(std::move(names));

    if (!target.address.empty()) {
        target.server = server_key(identity_of(identities, target.address), target.address, target.port);
        target.same_server = hosts_of_server(*hosts, identities, target.address, target.port, target.host_id);
        if (!is_this_machine(target) && target.protocol == HostProtocol::ssh &&
            co_await blocking([&] { return shows_this_machines_key(core, target); })) {
            target.server = server_key({"loopback"}, target.address, target.port);
        }
    }
    for (const HostConfig* hop : chain) {
        target.through.push_back({hop->id, hop->name, hop->group, hop->tags});
        std::ranges::move(hosts_of_server(*hosts, identities, hop->host, hop->port, hop->id),
                          std::back_inserter(target.through));
    }
}

Task<TargetSession> connect_target(McpService& service, const ResolvedTarget& target) {
    if (target.error) co_return fail(*target.error);
    if (target.session) co_return TargetSession{target.session->id(), target.session};

    TargetSession session;
    if (auto open = reaching_session_of(service.core, target.host_id.value())) {
        session.id = *std::move(open);
    } else {
        const auto opened =
            CO_TRY(co_await connect_host_core(service.core, *target.host_id, mcp_host_key_verifier(service)));
        session = {.id = opened.session_id, .auto_connected = true};
        service.announce_sessions();
    }
    if (target.protocol == HostProtocol::ssh) session.ssh = CO_TRY(service.core.sessions().get_ssh_session(session.id));
    // The host's record is read again to connect: saved with another server since the call was judged, it reaches
    // a server that nobody judged the call for.
    if (session.ssh) {
        const ActiveSessionInfo info = session.ssh->info();
        // A server first trusted on the way here may show this machine's key, and the call was not judged for it.
        bool here_unjudged = !is_this_machine(target) && !service.servers_showing_data_folder.find(target.server) &&
                             co_await blocking([&] { return shows_this_machines_key(service.core, target); });
        // So may a server whose key is its own, as a second SSH server on this machine or one that shares its home
        // folder: it shows the data folder. It is then remembered, and the next call judged as on this machine.
        if (!here_unjudged && !is_this_machine(target) && !service.servers_showing_data_folder.find(target.server) &&
            service.servers_showing_data_folder.first_look(session.id)) {
            if (auto shown = co_await look_for_data_folder(service, *session.ssh, target.label, target.host_id)) {
                service.servers_showing_data_folder.add(target.server, *std::move(shown));
                here_unjudged = true;
            }
        }
        if (here_unjudged) {
            if (session.auto_connected) {
                co_await disconnect_session_core(service.core, session.id);
                service.announce_sessions();
            }
            co_return fail("host '{}' turned out to be this machine while the call was on its way; call again",
                           target.name);
        }
        if (info.port != target.port || !equals_ignore_ascii_case(info.host, target.address)) {
            // A session that was open already belongs to whoever opened it, and stays.
            if (session.auto_connected) {
                co_await disconnect_session_core(service.core, session.id);
                service.announce_sessions();
            }
            co_return fail("host '{}' was saved with another server while the call was on its way; call again",
                           target.name);
        }
    }
    co_return session;
}

ssh::HostKeyPromptFn mcp_host_key_verifier(McpService& service) {
    if (!service.core.storage().settings.read()->mcp.auto_trust_known_hosts) return service.sinks.host_key_prompt;
    return [&service](const ssh::HostKeyPrompt& prompt) {
        if (prompt.mismatch && service.sinks.host_key_prompt) return service.sinks.host_key_prompt(prompt);
        service.core.ssh_connector().resolve_host_key_prompt(prompt.prompt_id, !prompt.mismatch);
    };
}

}  // namespace tessaron::mcp
