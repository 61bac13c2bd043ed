#include "tunnel/tunnel_records.h"

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron {

bool is_valid_forward_host(std::string_view host) {
    if (host.empty()) return false;
    while (!host.empty()) {
        const auto [code, size, valid] = decode_char(host);
        const bool is_control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
        if (!valid || is_control || is_white_space(code) || code == '/') return false;
        host.remove_prefix(size);
    }
    return true;
}

Result<TunnelRoute> validate_tunnel_request(const CreateTunnelRequest& request) {
    if (is_blank(request.session_id)) return fail("sessionId cannot be empty");
    TunnelRoute route = request.route;
    route.local_host = non_blank(route.local_host).value_or(default_bind_host);
    if (!is_valid_forward_host(route.local_host)) return fail("invalid localHost: '{}'", route.local_host);
    if (route.local_port == 0) return fail("localPort must be between 1 and 65535");

    if (route.kind == TunnelKind::dynamic) {
        route.remote_host = "SOCKS5";
        route.remote_port = 0;
        return route;
    }
    const bool is_remote = route.kind == TunnelKind::remote;
    route.remote_host = non_blank(route.remote_host).value_or(is_remote ? default_bind_host : "");
    if (!is_valid_forward_host(route.remote_host)) return fail("invalid remoteHost: '{}'", route.remote_host);
    if (route.remote_port == 0 && !is_remote) return fail("remotePort must be between 1 and 65535");
    return route;
}

std::string default_tunnel_name(const TunnelRoute& route) {
    switch (route.kind) {
        case TunnelKind::local: return fmt::format("{} -> {}", route.local_end(), route.remote_end());
        case TunnelKind::remote: return fmt::format("R {} -> {}", route.remote_end(), route.local_end());
        case TunnelKind::dynamic: return fmt::format("SOCKS5 {}", route.local_end());
    }
    std::unreachable();
}

}  // namespace tessaron
