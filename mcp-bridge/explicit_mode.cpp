/*
 * Answers each line of standard input by forwarding it to the one given endpoint, and turns a
 * failed forwarding into a JSON-RPC error. One session object is shared by all messages of the
 * run, so an id learned from one response goes out with later requests.
 */
#include "bridge/explicit_mode.h"

#include "bridge/forward.h"
#include "bridge/refusals.h"

namespace tessaron::bridge {
namespace {

Task<Reply> answer(const DesktopEndpoint& endpoint, ForwardSession& session, std::string_view line) {
    ForwardOutcome outcome = co_await forward_jsonrpc_http(endpoint, line, &session);
    if (outcome) co_return *std::move(outcome);

    const ForwardFailure& failure = outcome.error();
    // Checked first, because a cancelled request must get no reply, not even an error.
    if (failure.cancelled) co_return Reply();
    const json::Value message = json::parse(line).value_or(nullptr);
    const mcp::JsonRpcRequest request(message);
    if (!request.id) co_return to_reply(mcp::jsonrpc_error(nullptr, mcp::JsonRpcCode::forwarding_failed, failure.text));
    if (failure.locked_message) co_return desktop_locked_reply(request, *failure.locked_message);
    co_return desktop_unavailable_reply(request, true, failure.text);
}

}  // namespace

Result<void> run_explicit_mode(const DesktopEndpoint& endpoint) {
    ForwardSession session;
    return serve_standard_input([&](std::string_view line, const Notify& notify) {
        // Set by the first message and kept for the rest of the run.
        if (!session.notify) session.notify = notify;
        return answer(endpoint, session, line);
    });
}

}  // namespace tessaron::bridge
