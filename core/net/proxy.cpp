#include "net/proxy.h"

#include "base/async.h"
#include "base/base64.h"
#include "base/scope_exit.h"
#include "base/text.h"
#include "base/utf8.h"
#include "net/dial.h"
#include "net/proxy_url.h"
#include "net/socks5.h"

namespace tessaron::net {
namespace {

std::string http_connect_request(const ProxyConfig& proxy, std::string_view target) {
    std::string request = fmt::format("CONNECT {0} HTTP/1.1\r\nHost: {0}\r\n", target);
    if (proxy.username) {
        std::string login = fmt::format("{}:{}", *proxy.username, proxy.password);
        request += fmt::format("Proxy-Authorization: Basic {}\r\n", base64_encode(login));
        platform::wipe(login);
    }
    return std::move(request) + "\r\n";
}

/// Reads byte by byte, because what follows the head belongs to the target.
Task<std::string> http_connect_read_reply(ByteStream& stream) {
    constexpr size_t largest_head = 8192;
    std::string head;
    while (!head.ends_with("\r\n\r\n")) {
        if (head.size() == largest_head) co_return fail("proxy HTTP CONNECT response header too large");
        char byte = 0;
        const size_t count = CO_TRY(co_await stream.read({&byte, 1}));
        if (count == 0) co_return fail("proxy closed connection during HTTP CONNECT");
        head += byte;
    }
    co_return head;
}

Result<void> check_status(std::string_view line) {
    const auto fields = split_words(line);
    const uint16_t status = fields.size() > 1 ? parse_number<uint16_t>(fields[1]).value_or(0) : 0;
    if (status < 200 || status > 299) return fail("HTTP CONNECT proxy rejected tunnel: {}", peer_text(line));
    return ok();
}

Task<void> http_connect(ByteStream& stream, const ProxyConfig& proxy, std::string target, const ProxyLimits& limits) {
    std::string request = http_connect_request(proxy, target);
    const ScopeExit wipe([&] { platform::wipe(request); });
    CO_TRY(co_await with_timeout(limits.http_request, stream.write(request), "proxy HTTP CONNECT write timed out"));
    const std::string head = CO_TRY(
        co_await with_timeout(limits.http_reply, http_connect_read_reply(stream), "proxy HTTP CONNECT timed out"));
    co_return check_status(split_lines(head).front());
}

}  // namespace

Task<SocketStream> connect_via_proxy(std::string_view url, std::string_view host, uint16_t port, ProxyLimits limits) {
    host = trim(host);
    if (!is_plain_host(host)) co_return fail("invalid target host");
    const ProxyConfig proxy = CO_TRY(parse_proxy_url(url));
    SocketStream stream =
        CO_TRY(co_await dial(proxy.host, proxy.port, limits.connect,
                             fmt::format("proxy TCP connect timed out to {}:{}", proxy.host, proxy.port),
                             fmt::format("failed connecting to proxy {}:{}", proxy.host, proxy.port)));
    if (proxy.kind == ProxyKind::http_connect) {
        CO_TRY(co_await http_connect(stream, proxy, authority(host, port), limits));
    } else {
        CO_TRY(co_await with_timeout(limits.socks5_exchange, socks5_connect(stream, proxy, host, port),
                                     "SOCKS5 proxy handshake/connect timed out"));
    }
    co_return stream;
}

}  // namespace tessaron::net
