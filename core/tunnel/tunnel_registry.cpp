#include "tunnel/tunnel_registry.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/text.h"
#include "base/uuid.h"
#include "tunnel/tunnel.h"

namespace tessaron {

Task<TunnelInfo> TunnelRegistry::start_tunnel(CreateTunnelRequest request, TunnelUpdateFn on_update) {
    const TunnelRoute route = CO_TRY(validate_tunnel_request(request));
    auto connection = CO_TRY(find_connection_(request.session_id));
    if (route.kind != TunnelKind::remote && listens_at(route)) {
        co_return fail("local endpoint {} is already forwarded", route.local_end());
    }
    const TunnelInfo info{
        .id = new_uuid(),
        .session_id = request.session_id,
        .name = non_blank(request.name).value_or(default_tunnel_name(route)),
        .route = route,
        .created_at = unix_seconds(),
    };
    const auto tunnel = std::make_shared<Tunnel>(info, std::move(connection), std::move(on_update), TunnelLimits());
    CO_TRY(co_await tunnel->start());
    tunnels_.lock()->push_back(tunnel);

    // A session that was closed meanwhile has missed this tunnel.
    if (const auto still_open = find_connection_(request.session_id); !still_open) {
        co_await stop_where(&TunnelInfo::id, info.id);
        co_return fail(still_open.error());
    }
    co_return tunnel->snapshot();
}

Async<> TunnelRegistry::start_auto_tunnels(std::string session_id, std::vector<SavedTunnelSpec> specs) {
    for (const SavedTunnelSpec& spec : specs) {
        if (!spec.enabled) continue;
        if (const auto started = co_await start_tunnel({session_id, spec.name, spec.route}, nullptr); !started) {
            log_warn("tessaron_core", "Auto-tunnel '{}' failed on session {}: {}", spec.name.value_or("unnamed"),
                     session_id, started.error());
        }
    }
}

std::vector<TunnelInfo> TunnelRegistry::list_tunnels(const std::optional<std::string>& session_id) const {
    std::vector<TunnelInfo> list;
    for (const TunnelPtr& tunnel : tunnels_.copy()) {
        if (auto info = tunnel->snapshot(); !session_id || info.session_id == session_id)
            list.push_back(std::move(info));
    }
    std::ranges::stable_sort(list, {}, &TunnelInfo::created_at);
    return list;
}

bool TunnelRegistry::listens_at(const TunnelRoute& route) const {
    return std::ranges::any_of(list_tunnels(std::nullopt), [&](const TunnelInfo& other) {
        return other.route.kind != TunnelKind::remote && other.route.local_end() == route.local_end();
    });
}

Task<void> TunnelRegistry::stop_tunnel(std::string tunnel_id) {
    if (co_await stop_where(&TunnelInfo::id, tunnel_id) == 0) co_return fail("tunnel not found: {}", tunnel_id);
    co_return ok();
}

Async<> TunnelRegistry::stop_session_tunnels(std::string session_id) {
    co_await stop_where(&TunnelInfo::session_id, std::move(session_id));
}

Async<size_t> TunnelRegistry::stop_where(std::string TunnelInfo::* field, std::string value) {
    // Side by side, so that a server that no longer answers costs one time limit and not one for each tunnel.
    JobSet stopping;
    const size_t count = std::erase_if(*tunnels_.lock(), [&](const TunnelPtr& tunnel) {
        if (tunnel->snapshot().*field != value) return false;
        stopping.spawn([tunnel] { return tunnel->stop(); });
        return true;
    });
    std::ignore = co_await shielded(stopping.wait());
    co_return count;
}

}  // namespace tessaron
