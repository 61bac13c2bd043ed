#include "mcp/http_connection.h"

#include "base/async.h"
#include "base/product.h"
#include "base/queue.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "crypto/digest.h"
#include "mcp/catalog.h"
#include "mcp/dispatch.h"
#include "mcp/http_reply.h"
#include "mcp/http_request.h"
#include "mcp/jsonrpc.h"
#include "mcp/runtime_file.h"
#include "mcp/service.h"
#include "net/dial.h"
#include "session/core.h"

namespace tessaron::mcp {
namespace {

constexpr Duration write_limit = 60s;
constexpr Duration drain_limit = 2s;

json::Value health_document() {
    return json::Object{{"ok", true},
                        {"protocolVersion", catalog_default_protocol_version()},
                        {"server", "tessaron-mcp"},
                        {"tools", catalog_tools().size()},
                        {"version", product::version}};
}

json::Value protected_resource_document(const HttpHead& head) {
    const std::string origin =
        fmt::format("http://{}", head.headers.contains("host") ? head.header("host") : "127.0.0.1:17890");
    return json::Object{{"authorization_servers", json::Array{origin}},
                        {"bearer_methods_supported", json::Array{"header"}},
                        {"resource", origin + "/mcp"},
                        {"resource_documentation", fmt::format("{}/mcp/security-model.md", product::docs_base_url)},
                        {"scopes_supported", json::Array{"tessaron:read", "tessaron:exec", "tessaron:sftp"}}};
}

bool carries_token(const HttpHead& head, std::string_view token) {
    const std::string_view value = head.header("authorization");
    if (!value.starts_with("Bearer ") && !value.starts_with("bearer ")) return false;
    return constant_time_equals(trim(value.substr(7)), token);
}

bool names_endpoint(const HttpEndpointIdentity& identity, std::string_view authority) {
    return std::ranges::find(identity.authorities, ascii_lower(authority)) != identity.authorities.end();
}

/// A client that is not a browser sends no Origin; a browser always does, "null" included.
std::optional<std::string> foreign_reply(const HttpHead& head, const HttpEndpointIdentity& identity) {
    if (!head.headers.contains("host") || head.repeated.contains("host") ||
        !names_endpoint(identity, head.header("host"))) {
        return error_reply(403, "request Host is not this endpoint");
    }
    if (!head.headers.contains("origin")) return std::nullopt;
    constexpr std::string_view scheme = "http://";
    const std::string origin = ascii_lower(head.header("origin"));
    if (head.repeated.contains("origin") || !origin.starts_with(scheme) ||
        !names_endpoint(identity, std::string_view(origin).substr(scheme.size()))) {
        return error_reply(403, "request Origin is not this endpoint");
    }
    return std::nullopt;
}

/// The reply to everything but an authorised JSON-RPC message.
std::optional<std::string> fixed_reply(const HttpHead& head, const HttpEndpointIdentity& identity) {
    if (auto refused = foreign_reply(head, identity)) return refused;
    const std::string_view token = identity.token;
    if (head.method == "OPTIONS") return preflight_reply();
    if (head.method == "GET" && head.path == "/health") return json_reply(200, health_document());
    if (head.method == "GET" && head.path == "/.well-known/oauth-protected-resource") {
        return json_reply(200, protected_resource_document(head));
    }
    if (head.path != "/mcp") return error_reply(404, "endpoint not found");
    if (!carries_token(head, token)) return error_reply(401, "missing or invalid Bearer token");
    if (head.method != "POST") return error_reply(405, "use POST /mcp for JSON-RPC 2.0 requests");
    return std::nullopt;
}

/// The request ids of the calls in a message, which may be a batch.
std::vector<json::Value> call_ids(const json::Value& message) {
    std::vector<json::Value> ids;
    const auto note = [&](const json::Value& one) {
        const JsonRpcRequest request(one);
        if (request.method == "tools/call" && request.id) ids.push_back(*request.id);
    };
    if (const json::Array* batch = message.if_array()) {
        for (const json::Value& one : *batch) note(one);
    } else {
        note(message);
    }
    return ids;
}

/// A client that asks for it is taken to give up its calls when it closes the connection that carries them, as the
/// bridge does: by MCP's own rules a dropped connection is no cancellation.
bool cancels_on_close(const HttpHead& head) {
    return head.header("tessaron-cancel-on-close") == "1";
}

/// Returns only when cancelled. Once the peer has closed the connection, or reset it, the calls are cancelled.
Task<void> cancel_when_closed(ByteStream& stream, McpService& service, std::string_view scope,
                              const std::vector<json::Value>& ids) {
    std::string scrap(4 << 10, '\0');
    while (true) {
        const auto size = co_await stream.read(scrap);
        if (!size && size.error().is_cancelled()) co_return fail(size.error());
        if (!size || *size == 0) break;
    }
    for (const json::Value& id : ids) service.calls.cancel(scope, id);
    Event never;
    co_return co_await never.wait();
}

/// Answers a message, and gives up its calls when its connection ends, if the client asked for that.
Async<std::optional<json::Value>> answer_message(ByteStream& stream, McpService& service, const HttpHead& head,
                                                 const json::Value& message, std::string_view scope,
                                                 const McpNotify& notify = {}) {
    const std::vector<json::Value> ids = call_ids(message);
    if (!cancels_on_close(head) || ids.empty()) co_return co_await mcp_handle_request(service, message, scope, notify);
    std::optional<json::Value> response;
    const auto answer = [&]() -> Task<void> {
        response = co_await mcp_handle_request(service, message, scope, notify);
        co_return ok();
    };
    std::ignore = co_await race(answer(), cancel_when_closed(stream, service, scope, ids));
    co_return response;
}

std::string session_id_for(const HttpHead& head, const json::Value& message) {
    // It is sent back in a header, so it cannot hold a line break.
    const std::string_view given = head.header("mcp-session-id");
    if (!given.empty() && given.find_first_of("\r\n") == std::string_view::npos) return std::string(given);
    return JsonRpcRequest(message).method == "initialize" ? new_uuid() : "";
}

/// A version the client may name in its requests: one that the server speaks, given once.
std::optional<std::string> version_refusal(const HttpHead& head) {
    if (!head.headers.contains("mcp-protocol-version")) return std::nullopt;
    const std::string_view version = head.header("mcp-protocol-version");
    const json::Array& supported = catalog_supported_protocol_versions();
    const bool known =
        std::ranges::any_of(supported, [&](const json::Value& v) { return json::as_text(v) == version; });
    if (known && !head.repeated.contains("mcp-protocol-version")) return std::nullopt;
    return error_reply(400, fmt::format("unsupported MCP-Protocol-Version: '{}'", utf8_lossy(version)));
}

/// A call whose client wants progress, and can read it as a stream of events, is answered as one.
bool wants_stream(const HttpHead& head, const json::Value& message) {
    const JsonRpcRequest request(message);
    if (request.method != "tools/call" || !request.id) return false;
    if (json::member(json::member(request.params, "_meta"), "progressToken").is_null()) return false;
    return ascii_lower(head.header("accept")).contains("text/event-stream");
}

std::string stream_event(const json::Value& message, const std::optional<std::string>& written_id = {}) {
    return fmt::format("event: message\ndata: {}\n\n", reply_text(message, written_id));
}

/// The scope in which a request's calls are known, so that a cancellation reaches only calls of its own client. A
/// client that sends no session has a scope of its own for each request, which no other request can reach.
std::string cancel_scope(std::string_view session_id) {
    return session_id.empty() ? "\n" + new_uuid() : std::string(session_id);
}

/// Writes the head at once, then each notification as it comes, then the reply if one is due. A client that goes
/// away ends a wait for approval; a tool that has started finishes and is audited.
Task<void> stream_reply(ByteStream& stream, McpService& service, const HttpHead& head, const json::Value& message,
                        std::string_view session_id, const std::optional<std::string>& written_id) {
    Queue<std::string> events(32);
    const auto answer = [&]() -> Task<void> {
        // A notification that finds the queue full is dropped: the next one counts on from it.
        const McpNotify notify = [&](json::Value notification) { events.try_push(stream_event(notification)); };
        const auto response = co_await answer_message(stream, service, head, message, cancel_scope(session_id), notify);
        if (response) CO_TRY(co_await events.push(stream_event(*response, written_id)));
        events.close();
        co_return ok();
    };
    const auto write = [&]() -> Task<void> {
        CO_TRY(co_await with_timeout(write_limit, stream.write(event_stream_head(session_id))));
        while (const auto event = CO_TRY(co_await events.pop())) {
            CO_TRY(co_await with_timeout(write_limit, stream.write(*event)));
        }
        co_return ok();
    };
    co_return co_await when_both(answer(), write());
}

Async<HttpRead<std::string>> jsonrpc_reply(ByteStream& stream, McpService& service, const HttpHead& head,
                                           std::string_view body) {
    if (service.core.vault().is_vault_locked()) {
        co_return json_reply(
            423, jsonrpc_error(nullptr, JsonRpcCode::unavailable,
                               "Tessaron vault is locked; unlock Tessaron desktop with PIN before invoking MCP tools"));
    }
    if (auto refused = version_refusal(head)) co_return *refused;
    const auto message = json::parse(body);
    if (!message) co_return json_reply(400, jsonrpc_parse_error(message.error()));
    const std::string session_id = session_id_for(head, *message);
    if (wants_stream(head, *message)) {
        const auto streamed = co_await stream_reply(stream, service, head, *message, session_id, id_as_written(body));
        // The reply has gone as it came, or the peer has gone.
        if (!streamed) co_return std::unexpected(HttpRefusal{});
        co_return std::string();
    }
    const auto response = co_await answer_message(stream, service, head, *message, cancel_scope(session_id));
    co_return response ? json_text_reply(200, reply_text(*response, id_as_written(body)), session_id)
                       : accepted_reply();
}

/// Whether a message holds nothing but notifications, which are answered even when the endpoint is full.
bool only_notifications(const json::Value& message) {
    const auto is_notification = [](const json::Value& one) { return JsonRpcRequest(one).is_notification(); };
    if (const json::Array* batch = message.if_array()) {
        return !batch->empty() && std::ranges::all_of(*batch, is_notification);
    }
    return is_notification(message);
}

std::string full_reply(const json::Value& message, std::string_view body = {}) {
    const JsonRpcRequest request(message);
    const json::Value id = request.id && !message.is_array() ? *request.id : json::Value(nullptr);
    const json::Value reply = jsonrpc_error(id, JsonRpcCode::unavailable,
                                            "[TESSARON_MCP_BUSY] Every connection of Tessaron's MCP endpoint is held "
                                            "by calls that are still being answered, so this request was not made. "
                                            "Next step: Send it again once some of them have been answered.");
    return json_text_reply(503, reply_text(reply, id_as_written(body)), "");
}

/// The notifications of a batch that finds the endpoint full, which are taken all the same: a cancellation is never
/// turned away, whatever it came with.
Async<> take_notifications(McpService& service, const HttpHead& head, const json::Value& message) {
    const json::Array* batch = message.if_array();
    if (!batch || service.core.vault().is_vault_locked() || version_refusal(head)) co_return;
    const std::string scope = cancel_scope(session_id_for(head, message));
    // One at a time: a version of MCP that refuses batches would refuse them together.
    for (const json::Value& one : *batch) {
        if (JsonRpcRequest(one).is_notification()) std::ignore = co_await mcp_handle_request(service, one, scope);
    }
}

Async<HttpRead<std::string>> read_and_answer(ByteStream& stream, McpService& service,
                                             const HttpEndpointIdentity& identity, HttpAdmission::Seat& seat) {
    HttpRequestReader reader(stream, {});
    const auto head = co_await reader.read_head();
    if (!head) co_return std::unexpected(head.error());
    const auto fixed = fixed_reply(*head, identity);
    const HttpAdmission::Place place = fixed ? HttpAdmission::Place::stranger : seat.admit();
    if (place == HttpAdmission::Place::full) co_return full_reply(nullptr);
    const auto body = co_await reader.read_body(*head, !fixed);
    if (!body) co_return std::unexpected(body.error());
    if (fixed) co_return *fixed;
    if (place == HttpAdmission::Place::spare) {
        const json::Value message = json::parse(*body).value_or(nullptr);
        if (!only_notifications(message)) {
            co_await take_notifications(service, *head, message);
            co_return full_reply(message, *body);
        }
    }
    co_return co_await jsonrpc_reply(stream, service, *head, *body);
}

/// Closing a socket that has unread input resets it, and the peer may then lose the reply.
Task<void> drain(ByteStream& stream) {
    std::string scrap(16 << 10, '\0');
    while (true) {
        const size_t size = CO_TRY(co_await stream.read(scrap));
        if (size == 0) co_return ok();
    }
}

Task<void> serve(net::DuplexStream& stream, McpService& service, const HttpEndpointIdentity& identity,
                 HttpAdmission::Seat& seat) {
    auto reply = co_await read_and_answer(stream, service, identity, seat);
    if (!reply && reply.error().status == 0) co_return ok();
    if (!reply) reply = error_reply(reply.error().status, reply.error().message);
    if (!reply->empty()) CO_TRY(co_await with_timeout(write_limit, stream.write(*reply)));
    CO_TRY(co_await stream.send_eof());
    co_return co_await with_timeout(drain_limit, drain(stream));
}

Task<void> close_when_cancelled(ByteStream& stream) {
    Event never;
    const auto waited = co_await never.wait();
    stream.close();
    co_return waited;
}

}  // namespace

HttpEndpointIdentity::HttpEndpointIdentity(std::string token, std::string_view bind_host, uint16_t port)
    : token(std::move(token)) {
    const std::string host = ascii_lower(bare_host(bind_host));
    for (const std::string_view name : {"localhost", "127.0.0.1", "::1"}) {
        // The name may lead to either address.
        if (name == "localhost" || host == name || host == "localhost")
            authorities.push_back(net::authority(name, port));
    }
}

Async<> handle_mcp_http_connection(net::DuplexStream& stream, McpService& service, const HttpEndpointIdentity& identity,
                                   HttpAdmission::Seat& seat) {
    // A failure here is the peer's going away, which is nobody's concern.
    std::ignore = co_await race(serve(stream, service, identity, seat), close_when_cancelled(stream));
}

}  // namespace tessaron::mcp
