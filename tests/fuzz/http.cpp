// The MCP endpoint's reading of a request, from a connection's first byte to the JSON-RPC message and the id that its
// reply echoes. The same bytes are read whole and as a connection gives them, in pieces, and must come out the same.

#include "base/async.h"
#include "base/record.h"
#include "fuzz/recorded_peer.h"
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

Async<> read_in_pieces(std::string_view request, Read& read) {
    RecordedPeer peer(request);
    mcp::HttpRequestReader reader(peer, {});
    auto head = co_await reader.read_head();
    if (!head) {
        read = std::unexpected(head.error());
        co_return;
    }
    auto body = co_await reader.read_body(*head, true);
    read = body ? Read(std::pair(*std::move(head), *std::move(body))) : std::unexpected(body.error());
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
    Read in_pieces = std::unexpected(mcp::HttpRefusal{});
    block_on(read_in_pieces(request, in_pieces));
    require(same(whole, in_pieces));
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
