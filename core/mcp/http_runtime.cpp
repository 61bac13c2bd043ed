#include "mcp/http_runtime.h"

#include "base/async.h"
#include "base/files.h"
#include "base/product.h"
#include "base/text.h"
#include "mcp/catalog.h"
#include "mcp/http_admission.h"
#include "mcp/http_connection.h"
#include "mcp/http_reply.h"
#include "mcp/runtime_file.h"
#include "net/dial.h"
#include "net/listener.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/tcp_listener.h"
#include "session/core.h"

namespace tessaron::mcp {
namespace {

std::string bind_host(const McpSettings& settings) {
    return non_blank(settings.bind_host).value_or(default_bind_host);
}

std::string endpoint_url(const McpSettings& settings, uint16_t port) {
    return fmt::format("http://{}/mcp", net::authority(bind_host(settings), port));
}

/// A connection for each call an agent waits on, and a bridge's; every descriptor beyond these is kept for the tools
/// and the audit log, however many connections a stranger opens. A request is read within a few milliseconds of its
/// connection, so the strangers' places hold a burst of agents' connections, and a flood must bring hundreds of new
/// connections in that time to push out one that shows the token.
constexpr HttpAdmission::Limits admission_limits{
    .strangers = 512, .calls = 256, .spares = 64, .foreign_strangers = 64, .foreign_calls = 32};

/// Whether the client's end of a connection is known to be a socket of the user's own account.
bool is_own(const net::SocketStream& stream) {
    const auto local = stream.local_address();
    const auto peer = stream.peer_address();
    if (!local || !peer) return false;
    const auto owner = platform::tcp_peer_owner(local->first, local->second, peer->first, peer->second);
    return owner == platform::ListenerOwner::calling_user;
}

/// Returns, with the listener closed, when it is cancelled.
Async<> accept_connections(net::Listener listener, McpService& service, const HttpEndpointIdentity& identity,
                           HttpAdmission& admission, JobSet& connections) {
    while (auto accepted = co_await listener.accept()) {
        const auto seat = admission.arrive(!is_own(*accepted));
        seat->hold(connections.spawn([&service, &identity, seat, stream = *std::move(accepted)]() mutable {
            return handle_mcp_http_connection(stream, service, identity, *seat);
        }));
    }
}

/// Once cancelled, the calls in flight are still answered, unless `connections` are cancelled as well.
Async<> serve(net::Listener listener, McpService& service, HttpEndpointIdentity identity,
              std::shared_ptr<Event> port_released, std::shared_ptr<JobSet> connections) {
    HttpAdmission admission(admission_limits);
    co_await accept_connections(std::move(listener), service, identity, admission, *connections);
    port_released->set();
    std::ignore = co_await shielded(connections->wait());
}

}  // namespace

Async<> McpHttpRuntime::restart() {
    const auto turn = co_await lifecycle_.acquire();
    if (!turn || shut_down_) co_return;
    // Read only now, so that of two saves the later one holds.
    const McpSettings settings = service_.core.storage().settings.read()->mcp;
    const Address wanted{settings.enabled, bind_host(settings), settings.port, std::string(trim(settings.auth_token))};
    if (serving_ == wanted && port_released_) co_return;
    co_await stop(!settings.enabled);
    Result<State> state;
    if (settings.enabled) state = co_await start(settings);
    *state_.lock() = state ? *state : State{.last_error = state.error().chain()};
}

Async<> McpHttpRuntime::shut_down() {
    const auto turn = co_await shielded(lifecycle_.acquire());
    shut_down_ = true;
    co_await stop(true);
    co_await remove_runtime_file();  // a crash may have left one
}

McpServerStatus McpHttpRuntime::status() const {
    const McpSettings settings = service_.core.storage().settings.read()->mcp;
    const State state = state_.copy();
    return {.settings = settings,
            .running = state.bound_port.has_value(),
            .url = state.bound_port ? state.url : endpoint_url(settings, settings.port),
            .port = state.bound_port.value_or(settings.port),
            .audit = service_.audit_log.verify_chain(McpAuditLog::Reading::new_lines),
            .tool_count = catalog_tools().size(),
            .last_error = state.last_error};
}

Task<McpHttpRuntime::State> McpHttpRuntime::start(const McpSettings& settings) {
    const std::string host = bind_host(settings);
    if (!is_loopback_host(host)) {
        co_return fail("refusing non-loopback bind host '{}' (only 127.0.0.1 / localhost / ::1 allowed)", host);
    }
    const std::string token(trim(settings.auth_token));
    if (token.empty()) co_return fail("MCP auth_token cannot be empty");
    net::Listener listener =
        CO_TRY(with_context(co_await net::Listener::bind(host, settings.port), "failed binding MCP server on {}",
                            net::authority(host, settings.port)));
    const State state{listener.port(), endpoint_url(settings, listener.port())};

    port_released_ = std::make_shared<Event>();
    std::erase_if(connections_, [](const auto& connections) { return connections->size() == 0; });
    const auto connections = connections_.emplace_back(std::make_shared<JobSet>());
    serving_ = Address{true, host, settings.port, token};
    HttpEndpointIdentity identity(token, host, listener.port());
    server_ = servers_.spawn([this, listener = std::move(listener), identity = std::move(identity),
                              released = port_released_, connections]() mutable {
        return serve(std::move(listener), service_, std::move(identity), released, connections);
    });

    // Without the file the endpoint still serves the clients that were given its address.
    const McpRuntimeDiscovery discovery{platform::process_id(), state.url, settings.auth_token,
                                        std::string(product::version)};
    std::ignore = co_await blocking([&] {
        return write_file_atomic(runtime_file_path(service_.core.storage().data_dir),
                                 json::to_text(discovery, json::Style::pretty));
    });
    co_return state;
}

Async<> McpHttpRuntime::stop(bool cut) {
    serving_.reset();
    if (cut) {
        for (const auto& connections : connections_) connections->cancel();
        connections_.clear();
    }
    if (!port_released_) co_return;
    server_.cancel();
    co_await port_released_->insist();
    port_released_.reset();
    *state_.lock() = {};
    co_await remove_runtime_file();
}

Async<> McpHttpRuntime::remove_runtime_file() {
    const Path path = runtime_file_path(service_.core.storage().data_dir);
    std::ignore = co_await blocking([&] { return platform::remove_file(path); });
}

}  // namespace tessaron::mcp
