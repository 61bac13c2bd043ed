#include "session/open_session.h"

#include "base/async.h"
#include "base/log.h"
#include "session/serial_session.h"
#include "session/session_registry.h"
#include "session/telnet_session.h"
#include "storage/host_store.h"
#include "tunnel/tunnel_registry.h"

namespace tessaron {
namespace {

std::string_view protocol_title(HostProtocol protocol) {
    return names("Ssh", "Telnet", "Serial")[static_cast<size_t>(protocol)];
}

Task<SessionPtr> connect(TessaronCore& core, const HostConfig& host, ssh::HostKeyPromptFn ask_trust) {
    if (host.protocol == HostProtocol::telnet) co_return co_await open_telnet_session(host);
    if (host.protocol == HostProtocol::serial) co_return co_await open_serial_session(host);
    co_return co_await SshSession::open(core.ssh_connector(), host, std::move(ask_trust));
}

}  // namespace

Task<ConnectResult> open_session(TessaronCore& core, HostConfig host, ssh::HostKeyPromptFn ask_trust) {
    const std::string_view protocol = protocol_title(host.protocol);
    log_info("tessaron_core", "Connecting session (protocol={}, port={}, jump={})", protocol, host.port,
             host.jump_host_id.has_value());
    const auto session = co_await connect(core, host, std::move(ask_trust));
    if (!session) {
        log_warn("tessaron_core", "Session connect failed (protocol={}): {}", protocol, session.error());
        co_return fail(session.error());
    }
    core.sessions().add(*session);
    if (host.protocol == HostProtocol::ssh)
        co_await core.tunnels().start_auto_tunnels((*session)->id(), host.auto_tunnels);
    co_return (*session)->connect_result();
}

HostConfig host_config_from_quick_connect(QuickConnectRequest request) {
    HostConfig host{
        .name = request.username.empty() ? request.host : fmt::format("{}@{}", request.username, request.host),
        .group = "Quick",
        .host = std::move(request.host),
        .port = request.port != 0 ? request.port : default_port(request.protocol),
        .username = std::move(request.username),
        .auth_type = request.auth_type,
        .password = std::move(request.password),
        .private_key_path = std::move(request.private_key_path),
        .private_key_pem = std::move(request.private_key_pem),
        .passphrase = std::move(request.passphrase),
        .totp_secret = std::move(request.totp_secret),
        .jump_host_id = std::move(request.jump_host_id),
        .keepalive_sec = request.keepalive_sec.value_or(default_keepalive_sec),
        .protocol = request.protocol,
        .proxy_url = std::move(request.proxy_url),
    };
    static_cast<SessionOptions&>(host) = std::move(request);
    return host;
}

Task<ConnectResult> connect_host_core(TessaronCore& core, std::string host_id, ssh::HostKeyPromptFn ask_trust) {
    HostConfig host = CO_TRY(get_host_with_secrets(core.storage(), host_id));
    ConnectResult result = CO_TRY(co_await open_session(core, std::move(host), std::move(ask_trust)));
    // The session is open, whether or not the time can be saved.
    std::ignore = co_await blocking([&] { return record_host_connected(core.storage(), host_id); });
    co_return result;
}

}  // namespace tessaron
