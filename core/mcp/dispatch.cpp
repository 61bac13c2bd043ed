/*
 * Takes a parsed JSON-RPC message, alone or in a batch, to the code that answers it. A batch is
 * split into members that run side by side, and each message passes through the same steps:
 * notifications, the id check, the catalogue's methods, then tools and resources. A tool call is
 * entered in the service's calls under its session and id, which is how a cancellation arriving as
 * another message finds it. An empty result means that no reply is due, and the transport must
 * send none.
 */
#include "mcp/dispatch.h"

#include "base/async.h"
#include "mcp/catalog.h"
#include "mcp/catalog_methods.h"
#include "mcp/resources.h"
#include "mcp/service.h"
#include "mcp/tool_call.h"

namespace tessaron::mcp {
namespace {

/// The versions of the protocol that allow several messages in one JSON array.
constexpr std::string_view batching_versions[] = {"2024-11-05", "2025-03-26"};
constexpr size_t largest_batch = 64;

std::string_view stage_text(CallStage stage) {
    switch (stage) {
        case CallStage::preparing: return "preparing the call";
        case CallStage::awaiting_approval: return "waiting for the user's approval in Tessaron";
        case CallStage::running: return "running";
    }
    return "running";
}

// The token goes back with the type it came in, so the text "7" does not turn into the number 7.
json::Value progress_notification(const json::Value& token, uint64_t count, CallStage stage) {
    return with_sorted_keys(json::Object{
        {"jsonrpc", "2.0"},
        {"method", "notifications/progress"},
        {"params", json::Object{{"message", stage_text(stage)}, {"progress", count}, {"progressToken", token}}}});
}

/// The token of a request that asks for progress: a text or an integer.
const json::Value* progress_token(const JsonRpcRequest& request) {
    const json::Value& token = json::member(json::member(request.params, "_meta"), "progressToken");
    // The pointer leads into the request's own parameters, so it must not outlive the request. A
    // token of any other type counts as not asking for progress.
    return token.is_string() || token.is_int64() || token.is_uint64() ? &token : nullptr;
}

void cancel_call(McpService& service, const JsonRpcRequest& request, std::string_view session_id) {
    if (request.method != "notifications/cancelled") return;
    const json::Value& id = json::member(request.params, "requestId");
    // The session is part of the key: id 1 cancelled in one session leaves id 1 of another
    // running.
    if (!id.is_null()) service.calls.cancel(session_id, id);
}

/// Runs the call until it ends or its client cancels it, telling the client how it gets on if it asked.
Async<std::optional<json::Value>> call_tool(McpService& service, const JsonRpcRequest& request,
                                            std::string_view session_id, const McpNotify& notify) {
    std::atomic<CallStage> stage = CallStage::preparing;
    // A cancellation may arrive before its call; the entry is then cancelled from the start.
    // Without an id there is nothing a client could cancel by, so there is no entry.
    const auto entry = request.id ? service.calls.enter(session_id, *request.id) : nullptr;
    // The call holds plain pointers to the stage and the entry. Both belong to this coroutine,
    // which waits for the call below, so they must stay declared ahead of it.
    const McpToolCall call{service.clients.name_for(session_id), std::string(request.text_param("name")),
                           json::member(request.params, "arguments"), &stage, entry.get()};
    const json::Value* token = notify ? progress_token(request) : nullptr;

    // Kept outside the race, since the tasks themselves carry no value: it stays empty if the call
    // was stopped before it could answer.
    std::optional<json::Value> result;
    const auto run = [&]() -> Task<void> {
        result = co_await mcp_call_tool(service, call);
        co_return ok();
    };
    const auto report = [&]() -> Task<void> {
        // This loop never ends by itself; the race stops it when the call is done. It sleeps
        // first, so a call shorter than one interval sends no progress, and the count rises with
        // each notice as MCP requires.
        for (uint64_t count = 1;; ++count) {
            CO_TRY(co_await sleep_for(service.progress_interval));
            notify(progress_notification(*token, count, stage.load()));
        }
    };
    std::ignore = co_await (token ? race(run(), report()) : run());
    // A client that cancelled gets no answer; one whose call was given up here is told what became of it.
    if (!result || (entry && entry->is_cancelled() && !entry->given_up())) co_return std::nullopt;
    // A call given up with a reason reaches this line although its entry is cancelled, so its
    // client still gets the result.
    co_return request.reply(*std::move(result));
}

Async<std::optional<json::Value>> handle_one(McpService& service, const json::Value& message,
                                             std::string_view session_id, const McpNotify& notify) {
    const JsonRpcRequest request(message);
    // Notifications end here whatever their method, so an unknown one is passed over in silence
    // instead of being refused.
    if (request.is_notification()) {
        cancel_call(service, request, session_id);
        co_return std::nullopt;
    }
    if (request.id && !is_allowed_id(*request.id)) {
        // The reply carries a null id, because the one received is not of a kind that may be sent
        // back.
        co_return jsonrpc_error(nullptr, JsonRpcCode::invalid_request,
                                "Invalid Request: an id is a string or an integer");
    }
    if (request.method == "initialize") {
        // Noted before the reply is made, with the same negotiation that the reply uses, so the
        // version on record is the one the client is told. Later calls take their client name from
        // here, and batches are judged by this version.
        service.clients.introduce(json::member(request.params, "clientInfo"), session_id,
                                  negotiate_protocol_version(request.text_param("protocolVersion")));
    }
    if (auto reply = handle_stdio_request(request)) co_return reply;

    if (request.method == "tools/call") co_return co_await call_tool(service, request, session_id, notify);
    if (request.method == "resources/list") co_return request.reply(list_resources());
    if (request.method == "resources/read")
        co_return request.answer(read_resource(service.core, request.text_param("uri")));
    co_return request.refuse(JsonRpcCode::method_not_found, fmt::format("Method not found: {}", request.method));
}

Task<void> answer_into(std::optional<json::Value>& reply, McpService& service, const json::Value& message,
                       std::string_view session_id, const McpNotify& notify) {
    if (!message.is_object()) {
        // Covers an array nested in a batch too. The error fills only this member's slot and the
        // task still succeeds, so the others are answered as usual.
        reply = jsonrpc_error(nullptr, JsonRpcCode::invalid_request, "Invalid Request");
    } else {
        reply = co_await handle_one(service, message, session_id, notify);
    }
    co_return ok();
}

/// The members are answered side by side; the replies come in one array, without those that are not due.
Async<std::optional<json::Value>> handle_batch(McpService& service, const json::Array& batch,
                                               std::string_view session_id, const McpNotify& notify) {
    // A batch of 64 is carried out and one of 65 is refused whole, with a single error object
    // rather than an array.
    if (batch.empty() || batch.size() > largest_batch) {
        co_return jsonrpc_error(nullptr, JsonRpcCode::invalid_request,
                                batch.empty()
                                    ? "Invalid Request: empty batch"
                                    : fmt::format("Invalid Request: a batch holds at most {} messages", largest_batch));
    }
    // Sized in full beforehand and never grown, as each task writes through a reference to its own
    // slot. The slots also keep the replies in the order of the batch, whichever member finishes
    // first.
    std::vector<std::optional<json::Value>> replies(batch.size());
    std::vector<Task<void>> answers;
    for (size_t index = 0; index < batch.size(); ++index) {
        answers.push_back(answer_into(replies[index], service, batch[index], session_id, notify));
    }
    std::ignore = co_await when_all(std::move(answers));
    json::Array due;
    for (auto& reply : replies) {
        if (reply) due.push_back(*std::move(reply));
    }
    // A batch of notifications alone gets no reply, not an empty array.
    if (due.empty()) co_return std::nullopt;
    co_return json::Value(std::move(due));
}

bool allows_batches(std::string_view version) {
    return std::ranges::find(batching_versions, version) != std::end(batching_versions);
}

}  // namespace

Async<std::optional<json::Value>> mcp_handle_request(McpService& service, const json::Value& message,
                                                     std::string_view session_id, const McpNotify& notify) {
    if (message.is_array()) {
        // Before any initialize this is empty, which matches no batching version, so the batch is
        // refused and the message names the default version.
        const std::string version = service.clients.protocol_version_for(session_id);
        if (allows_batches(version)) co_return co_await handle_batch(service, message.get_array(), session_id, notify);
        co_return jsonrpc_error(nullptr, JsonRpcCode::invalid_request,
                                fmt::format("Invalid Request: MCP {} takes one message at a time, not a batch",
                                            version.empty() ? catalog_default_protocol_version() : version));
    }
    co_return co_await handle_one(service, message, session_id, notify);
}

}  // namespace tessaron::mcp
