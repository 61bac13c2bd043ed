/*
 * Builds the endpoint's HTTP/1.1 replies as strings and does no I/O itself. JSON replies, errors
 * among them, pass through json_text_reply; that function and the two replies without a body end
 * in reply, which adds the status line, length and close. event_stream_head writes its own head,
 * since a stream's length is not known when it starts.
 */
#include "mcp/http_reply.h"

#include "base/record.h"

namespace tessaron::mcp {
namespace {

// Ends its own line, so it goes into a header block as it stands.
constexpr std::string_view allow_origin = "Access-Control-Allow-Origin: http://localhost\r\n";

std::string_view reason_phrase(int status) {
    switch (status) {
        case 200: return "OK";
        case 202: return "Accepted";
        case 204: return "No Content";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 423: return "Locked";
        case 431: return "Request Header Fields Too Large";
        case 503: return "Service Unavailable";
        default: return "Bad Request";
    }
}

// `headers` is empty or whole lines that each end in CRLF, because Content-Length follows
// directly. The length counts bytes, not characters: "é" in UTF-8 gives 2.
std::string reply(int status, std::string_view headers, std::string_view body = {}) {
    return fmt::format("HTTP/1.1 {} {}\r\n{}Content-Length: {}\r\nConnection: close\r\n\r\n{}", status,
                       reason_phrase(status), headers, body.size(), body);
}

}  // namespace

std::string json_reply(int status, const json::Value& body, std::string_view session_id) {
    return json_text_reply(status, json::to_text(body), session_id);
}

std::string json_text_reply(int status, std::string_view body, std::string_view session_id) {
    std::string headers =
        fmt::format("Content-Type: application/json; charset=utf-8\r\n{}Cache-Control: no-store\r\n", allow_origin);
    if (!session_id.empty()) headers += fmt::format("Mcp-Session-Id: {}\r\n", session_id);
    return reply(status, headers, body);
}

std::string event_stream_head(std::string_view session_id) {
    std::string head = fmt::format(
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n{}Cache-Control: no-store\r\n", allow_origin);
    if (!session_id.empty()) head += fmt::format("Mcp-Session-Id: {}\r\n", session_id);
    return head + "Connection: close\r\n\r\n";
}

std::string error_reply(int status, std::string_view message) {
    return json_reply(status, json::Object{{"error", message}});
}

std::string accepted_reply() {
    return reply(202, allow_origin);
}

// A browser asks for this before a cross-origin request with an Authorization header or a JSON
// body, and holds the request back if a header it needs is not listed here.
std::string preflight_reply() {
    return reply(204, fmt::format("{}Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
                                  "Access-Control-Allow-Headers: Authorization, Content-Type, Accept, "
                                  "MCP-Protocol-Version, Mcp-Session-Id\r\n",
                                  allow_origin));
}

}  // namespace tessaron::mcp
