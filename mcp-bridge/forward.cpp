#include "bridge/forward.h"

#include "base/async.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::bridge {
namespace {

constexpr size_t longest_response = 32 << 20;

std::string post_request(const DesktopEndpoint& endpoint, std::string_view body) {
    const std::string authorization = endpoint.token.empty() ? "" : "Authorization: Bearer " + endpoint.token + "\r\n";
    return fmt::format(
        "POST {} HTTP/1.1\r\nHost: {}\r\n{}Content-Type: application/json\r\nContent-Length: {}\r\n"
        "Connection: close\r\n\r\n{}",
        endpoint.path, endpoint.authority, authorization, body.size(), body);
}

Task<std::string> read_to_end(ByteStream& stream) {
    std::string response;
    std::string buffer(64 << 10, '\0');
    while (true) {
        const size_t size = CO_TRY(co_await stream.read(buffer));
        if (size == 0) co_return response;
        if (response.size() + size > longest_response) {
            co_return fail("MCP HTTP response exceeded limit of {} bytes", longest_response);
        }
        response.append(buffer, 0, size);
    }
}

Task<std::string> post(ByteStream& stream, std::string request) {
    CO_TRY(
        co_await with_timeout(10s, stream.write(request), "timed out writing JSON-RPC request to Tessaron MCP server"));
    co_return co_await with_timeout(180s, read_to_end(stream),
                                    "timed out reading JSON-RPC response from Tessaron MCP server");
}

ForwardOutcome classify(std::string_view response) {
    const auto parts = split_once(response, "\r\n\r\n");
    if (!parts) return std::unexpected(ForwardFailure{"malformed HTTP response from Tessaron MCP server"});
    const auto [head, body] = *parts;
    const std::string status = utf8_lossy(trim_end(head.substr(0, head.find('\n')), "\r"));
    if (status.contains(" 202 ") || status.contains(" 204 ")) return std::nullopt;
    if (status.contains(" 200 ")) return std::string(body);

    ForwardFailure failure{fmt::format("MCP HTTP error ({}): {}", status, utf8_lossy(body)), !status.contains(" 401 ")};
    if (status.contains(" 423 ")) {
        const json::Value refusal = json::parse(body).value_or(nullptr);
        failure.locked_message =
            json::as_text(json::member(json::member(refusal, "error"), "message")).value_or(failure.text);
    }
    return std::unexpected(std::move(failure));
}

}  // namespace

Async<ForwardOutcome> forward_jsonrpc_http(const DesktopEndpoint& endpoint, std::string_view message) {
    auto stream = co_await with_timeout(5s, endpoint.connect(),
                                        "timed out connecting to Tessaron MCP server at " + endpoint.authority);
    if (!stream) co_return std::unexpected(ForwardFailure{.text = stream.error().chain(), .may_have_run = false});
    const auto response = co_await post(*stream, post_request(endpoint, message));
    if (!response) co_return std::unexpected(ForwardFailure{response.error().chain()});
    co_return classify(*response);
}

}  // namespace tessaron::bridge
