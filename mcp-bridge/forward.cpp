/*
 * Carries one JSON-RPC message to the desktop program as an HTTP POST and brings back its reply.
 * Each attempt opens its own connection, writes the request, reads the head, and then takes the
 * body either whole or as a stream of events whose notifications are passed on along the way. The
 * result is a reply, no reply, or a failure that tells whether the message may have been acted on.
 * An attempt turned away for want of a free connection is repeated with growing pauses.
 */
#include "bridge/forward.h"

#include "base/async.h"
#include "base/text.h"
#include "base/utf8.h"
#include "mcp/jsonrpc.h"

namespace tessaron::bridge {
namespace {

constexpr size_t longest_response = 32 << 20;
constexpr size_t longest_head = 64 << 10;
/// A call may wait two minutes for its approval and then run a script for fifteen.
constexpr Duration response_limit = 20min;

// An empty token sends no Authorization header, and an empty session id no session header.
// "Connection: close" matters to the reader: a plain body is taken to end where the stream ends,
// and Content-Length of the response is not consulted.
std::string post_request(const DesktopEndpoint& endpoint, std::string_view body, const ForwardSession* session) {
    std::string headers = endpoint.token.empty() ? "" : "Authorization: Bearer " + endpoint.token + "\r\n";
    if (session && !session->id.empty()) headers += "Mcp-Session-Id: " + session->id + "\r\n";
    // A connection of ours that closes before its reply has come means that our client gave up the call, or left.
    headers += "Tessaron-Cancel-On-Close: 1\r\n";
    return fmt::format(
        "POST {} HTTP/1.1\r\nHost: {}\r\n{}Content-Type: application/json\r\n"
        "Accept: application/json, text/event-stream\r\nContent-Length: {}\r\nConnection: close\r\n\r\n{}",
        endpoint.path, endpoint.authority, headers, body.size(), body);
}

/// The value of a header in a response head, or nothing.
std::optional<std::string_view> header_value(std::string_view head, std::string_view name) {
    // `name` must be given in lower case, as only the header's own name is lowered. The status
    // line of a usual response has no colon and is passed over, trim takes off the "\r" left by
    // the split, and the first match wins.
    for (const std::string_view line : split(head, "\n")) {
        const auto parts = split_once(line, ":");
        if (parts && ascii_lower(trim(parts->first)) == name) return trim(parts->second);
    }
    return std::nullopt;
}

/// A response as it comes: its head, then its body whole, or event by event.
class ResponseReader {
public:
    explicit ResponseReader(ByteStream& stream) : stream_(stream) {}

    Task<std::string> read_head() {
        while (true) {
            if (const size_t end = buffer_.find("\r\n\r\n"); end != std::string::npos) {
                std::string head = buffer_.substr(0, end);
                // Bytes after the blank line already belong to the body and stay in the buffer for
                // read_rest or read_event.
                buffer_.erase(0, end + 4);
                co_return head;
            }
            if (buffer_.size() > longest_head) co_return fail("MCP HTTP response head exceeded limit");
            if (!CO_TRY(co_await fill())) co_return fail("malformed HTTP response from Tessaron MCP server");
        }
    }

    Task<std::string> read_rest() {
        while (CO_TRY(co_await fill())) {
        }
        co_return std::move(buffer_);
    }

    /// The data of the next event, or nothing at the end of the stream.
    Task<std::optional<std::string>> read_event() {
        while (true) {
            const std::string_view text = buffer_;
            size_t end = text.find("\n\n");
            size_t gap = 2;
            // Takes whichever blank line comes first. A search that finds nothing gives npos, the
            // largest value, so the comparison also holds when just one of the two forms is
            // present.
            if (const size_t crlf = text.find("\r\n\r\n"); crlf < end) end = crlf, gap = 4;
            if (end != std::string::npos) {
                std::string data = event_data(text.substr(0, end));
                buffer_.erase(0, end + gap);
                // An event without data, such as a comment that keeps the connection alive, is
                // skipped rather than returned as empty.
                if (!data.empty()) co_return data;
                continue;
            }
            // Text left without a closing blank line when the stream ends is not an event, and is
            // dropped.
            if (!CO_TRY(co_await fill())) co_return std::nullopt;
        }
    }

private:
    static std::string event_data(std::string_view event) {
        std::string data;
        for (std::string_view line : split(event, "\n")) {
            line = trim_end(line, "\r");
            if (!line.starts_with("data:")) continue;
            line.remove_prefix(5);
            if (line.starts_with(' ')) line.remove_prefix(1);
            // Several data lines make one text: "data: a" and "data: b" give "a\nb". Other fields
            // of the event are ignored.
            if (!data.empty()) data += '\n';
            data += line;
        }
        return data;
    }

    /// False at the end of the stream.
    Task<bool> fill() {
        std::string chunk(64 << 10, '\0');
        const size_t size = CO_TRY(co_await stream_.read(chunk));
        if (size == 0) co_return false;
        // Limits what is held at one time, not what has passed through: read_event removes each
        // event it has taken, so a long stream of small events may exceed 32 MiB in total.
        if (buffer_.size() + size > longest_response) {
            co_return fail("MCP HTTP response exceeded limit of {} bytes", longest_response);
        }
        buffer_.append(chunk, 0, size);
        co_return true;
    }

    ByteStream& stream_;
    std::string buffer_;
};

// Sorts a response that is not a stream by its status line. 202 and 204 mean there is no reply,
// 200 gives the body as it came, and the rest is a failure. may_have_run starts true except for
// 401, and is cleared below for the refusals that come before the message is handled.
ForwardOutcome classify(std::string_view head, std::string_view body) {
    const std::string status = utf8_lossy(trim_end(head.substr(0, head.find('\n')), "\r"));
    if (status.contains(" 202 ") || status.contains(" 204 ")) return std::nullopt;
    if (status.contains(" 200 ")) return std::string(body);

    ForwardFailure failure{fmt::format("MCP HTTP error ({}): {}", status, utf8_lossy(body)), !status.contains(" 401 ")};
    // The marker in the body tells a full endpoint from other 503 responses, which are not
    // retried. Setting busy_reply is what makes is_turned_away true.
    if (status.contains(" 503 ") && body.contains("[TESSARON_MCP_BUSY]")) {
        failure.may_have_run = false;
        failure.busy_reply = std::string(body);
    }
    // What the endpoint refused to read was not made.
    if (status.contains(" 413 ") || status.contains(" 431 ")) failure.may_have_run = false;
    if (status.contains(" 423 ")) {
        const json::Value refusal = json::parse(body).value_or(nullptr);
        // Falls back to the whole error text, so that a 423 always sets locked_message even when
        // its body is not the expected JSON.
        failure.locked_message =
            json::as_text(json::member(json::member(refusal, "error"), "message")).value_or(failure.text);
    }
    return std::unexpected(std::move(failure));
}

/// Passes each notification on as it comes, and gives the reply, which may never come.
Task<Reply> read_events(ResponseReader& reader, const ForwardSession* session) {
    while (const auto data = CO_TRY(co_await reader.read_event())) {
        const json::Value message = json::parse(*data).value_or(nullptr);
        // Whatever is not an object with a "method" ends the stream as the reply, including data
        // that does not parse, which becomes null here and is returned as it came.
        const bool is_reply = !message.is_object() || !message.get_object().contains("method");
        if (is_reply) co_return *data;
        if (session && session->notify) session->notify(*data);
    }
    co_return std::nullopt;
}

Task<ForwardOutcome> exchange(ByteStream& stream, std::string request, ForwardSession* session) {
    CO_TRY(
        co_await with_timeout(10s, stream.write(request), "timed out writing JSON-RPC request to Tessaron MCP server"));
    ResponseReader reader(stream);
    const std::string head = CO_TRY(co_await reader.read_head());
    // Kept before the body is read, so the id is known to other messages even while this reply is
    // still streaming.
    if (const auto id = header_value(head, "mcp-session-id"); session && id && !id->empty()) {
        session->id = std::string(*id);
    }
    const bool streamed = head.find(" 200 ") != std::string::npos &&
                          ascii_lower(header_value(head, "content-type").value_or("")).contains("text/event-stream");
    if (streamed) co_return CO_TRY(co_await read_events(reader, session));
    co_return classify(head, CO_TRY(co_await reader.read_rest()));
}

/// One attempt. A desktop program that has every connection in use turns this one away before it reads the message.
Async<ForwardOutcome> forward_once(const DesktopEndpoint& endpoint, std::string_view message, ForwardSession* session) {
    auto stream = co_await with_timeout(5s, endpoint.connect(),
                                        "timed out connecting to Tessaron MCP server at " + endpoint.authority);
    if (!stream) {
        // Nothing has been written yet, whether dialling failed, timed out or the listener was
        // refused, so the message cannot have run.
        co_return std::unexpected(ForwardFailure{
            .text = stream.error().chain(), .may_have_run = false, .cancelled = stream.error().is_cancelled()});
    }
    const auto response =
        co_await with_timeout(response_limit, exchange(*stream, post_request(endpoint, message, session), session),
                              "timed out reading JSON-RPC response from Tessaron MCP server");
    if (!response) {
        // may_have_run keeps its default of true: once writing has begun, a timeout or a broken
        // connection does not tell how far the desktop program got.
        co_return std::unexpected(
            ForwardFailure{.text = response.error().chain(), .cancelled = response.error().is_cancelled()});
    }
    co_return *response;
}

bool is_turned_away(const ForwardOutcome& outcome) {
    return !outcome && outcome.error().busy_reply;
}

}  // namespace

Async<ForwardOutcome> forward_jsonrpc_http(const DesktopEndpoint& endpoint, std::string_view message,
                                           ForwardSession* session) {
    ForwardOutcome outcome = co_await forward_once(endpoint, message, session);
    // The pauses grow by 25 ms up to 250 ms at the tenth, then stay there: 1.375 s for the first
    // ten and 7.5 s for the other thirty, about 8.9 s in all besides the attempts. Repeating is
    // harmless because a message turned away was never read. Any other outcome ends the loop at
    // once.
    for (int attempt = 1; attempt <= 40 && is_turned_away(outcome); ++attempt) {
        if (!co_await sleep_for(std::min(attempt * 25ms, 250ms))) break;
        outcome = co_await forward_once(endpoint, message, session);
    }
    // The desktop program's own words say what happened, and that it made nothing of the message.
    if (is_turned_away(outcome)) {
        remark("the Tessaron GUI's MCP endpoint has every connection in use");
        const json::Value refusal = json::parse(*outcome.error().busy_reply).value_or(nullptr);
        const std::string text(json::as_text(json::member(json::member(refusal, "error"), "message")).value_or(""));
        const json::Value request = json::parse(message).value_or(nullptr);
        // Given as a reply and not as a failure, so callers pass the refusal on to the client like
        // any other answer.
        co_return to_reply(mcp::JsonRpcRequest(request).refuse(mcp::JsonRpcCode::unavailable, text));
    }
    co_return outcome;
}

}  // namespace tessaron::bridge
