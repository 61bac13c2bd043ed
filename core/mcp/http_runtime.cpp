#include "mcp/http_runtime.h"

#include "base/async.h"
#include "base/files.h"
#include "base/product.h"
#include "base/text.h"
#include "mcp/catalog.h"
#include "mcp/http_connection.h"
#include "mcp/http_reply.h"
#include "mcp/runtime_file.h"
#include "net/dial.h"
#include "net/listener.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "session/core.h"

namespace tessaron::mcp {
namespace {

std::string bind_host(const McpSettings& settings) {
    return non_blank(settings.bind_host).value_or(default_bind_host);
}

std::string endpoint_url(const McpSettings& settings, uint16_t port) {
    return fmt::format("http://{}/mcp", net::authority(bind_host(settings), port));
}

/// Connections served at once. An agent has a few, one for each call it waits on, and a bridge some more; every
/// descriptor beyond these is kept for the tools and the audit log, however many a stranger opens.
constexpr size_t most_connections = 256;

/// Tells a connection beyond the limit why it is closed, without waiting for it.
Async<> turn_away(net::SocketStream& stream) {
    const std::string reply = error_reply(503, "too many connections; try again later");
    std::ignore = co_await with_timeout(100ms, stream.write(reply));
    stream.close();
}

/// Returns, with the listener closed, when it is cancelled.
Async<> accept_connections(net::Listener listener, McpService& service, const HttpEndpointIdentity& identity,
                           JobSet& connections) {
    while (auto accepted = co_await listener.accept()) {
        if (connections.size() >= most_connections) {
            co_await turn_away(*accepted);
            continue;
        }
        connections.spawn([&service, &identity, stream = *std::move(accepted)]() mutable {
            return handle_mcp_http_connection(stream, service, identity);
        });
    }
}

Async<> serve(net::Listener listener, McpService& service, HttpEndpointIdentity identity,
              std::shared_ptr<Event> port_released) {
    JobSet connections;
    co_await accept_connections(std::move(listener), service, identity, connections);
    connections.cancel();
    port_released->set();
    std::ignore = co_await shielded(connections.wait());
}

}  // namespace

Async<> McpHttpRuntime::restart() {
    const auto turn = co_await lifecycle_.acquire();
    if (!turn || shut_down_) co_return;
    co_await stop();
    // Read only now, so that of two saves the later one holds.
    const McpSettings settings = service_.core.storage().settings.read()->mcp;
    Result<State> state;
    if (settings.enabled) state = co_await start(settings);
    *state_.lock() = state ? *state : State{.last_error = state.error().chain()};
}

Async<> McpHttpRuntime::shut_down() {
    const auto turn = co_await shielded(lifecycle_.acquire());
    shut_down_ = true;
    co_await stop();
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
    HttpEndpointIdentity identity(token, host, listener.port());
    server_ = servers_.spawn(
        [this, listener = std::move(listener), identity = std::move(identity), released = port_released_]() mutable {
            return serve(std::move(listener), service_, std::move(identity), released);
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

Async<> McpHttpRuntime::stop() {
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
