// The MCP endpoint's reading of a request, from a connection's first byte to the JSON-RPC message and the id that its
// reply echoes. The same bytes are read whole and in pieces, as a connection gives them, and must come out the same.
// The endpoint as a whole, through the tools, is the target `endpoint`.

#include "base/record.h"
#include "fuzz/target.h"
#include "mcp/http_request.h"
#include "mcp/jsonrpc.h"

namespace tessaron {
namespace {

std::string authorised_post(std::string_view body) {
    return fmt::format(
        "POST /mcp HTTP/1.1\r\nHost: 127.0.0.1:1\r\nAuthorization: Bearer token\r\nContent-Length: {}\r\n\r\n{}",
        body.size(), body);
}

using Read = mcp::HttpRead<std::pair<mcp::HttpHead, std::string>>;

/// As a connection reads it, in pieces whose size follows from the input's.
Read read_in_pieces(std::string_view bytes) {
    mcp::HttpRequestParser parser;
    const size_t piece = size_t{1} << bytes.size() % 12;
    const auto fill = [&] {
        const std::span<char> room = parser.room();
        const size_t size = bytes.copy(room.data(), std::min(room.size(), piece));
        parser.filled(size);
        bytes.remove_prefix(size);
        return size > 0;
    };
    std::optional<mcp::HttpRead<mcp::HttpHead>> head;
    while (!(head = parser.head())) {
        if (!fill()) return std::unexpected(mcp::HttpRefusal{});
    }
    if (!*head) return std::unexpected(head->error());
    if (auto refused = parser.start_body(**head, true)) return std::unexpected(*refused);
    std::optional<mcp::HttpRead<std::string>> body;
    while (!(body = parser.body())) {
        if (!fill()) {
            body = parser.body_at_end();
            break;
        }
    }
    if (!*body) return std::unexpected(body->error());
    return std::pair(**std::move(head), **std::move(body));
}

bool same(const Read& a, const Read& b) {
    if (!a || !b) return !a && !b && a.error().status == b.error().status && a.error().message == b.error().message;
    return a->first.method == b->first.method && a->first.path == b->first.path &&
           a->first.headers == b->first.headers && a->first.repeated == b->first.repeated && a->second == b->second;
}

}  // namespace

void fuzz(std::string_view input) {
    const std::string request = input.starts_with('{') ? authorised_post(input) : std::string(input);
    const Read whole = mcp::parse_http_request(request);
    require(same(whole, read_in_pieces(request)));
    if (!whole) {
        const int status = whole.error().status;
        require(status == 0 || (status >= 400 && status < 500));
        return;
    }
    const std::string& body = whole->second;
    require(body.size() <= size_t{8} << 20);

    const auto message = json::parse(body);
    if (!message) return;
    const mcp::JsonRpcRequest rpc(*message);
    if (!rpc.id || !mcp::is_allowed_id(*rpc.id)) return;
    // The reply names the id as the request wrote it.
    const auto written = mcp::id_as_written(body);
    const std::string reply = mcp::reply_text(mcp::jsonrpc_result(*rpc.id, json::Object{}), written);
    const auto read_back = json::parse(reply);
    require(read_back.has_value());
    require(json::to_text(json::member(*read_back, "id")) == json::to_text(*rpc.id) || written.has_value());
    if (written) require(reply.contains(fmt::format("\"id\":{}", *written)));
}

}  // namespace tessaron
