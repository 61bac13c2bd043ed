#include "net/proxy.h"

#include <gtest/gtest.h>

#include "base/async.h"
#include "net/dial.h"
#include "net/proxy_url.h"

namespace tessaron::net {
namespace {

using namespace std::string_literals;
using asio::ip::tcp;

TEST(ProxyUrl, ReadsCredentialsAndAddresses) {
    const ProxyConfig socks = parse_proxy_url(" SOCKS5H://me%40x:p@ss:%zz@[::1]:+1080/path ").value();
    EXPECT_EQ(socks.kind, ProxyKind::socks5);
    EXPECT_EQ(std::tie(socks.host, socks.port), std::tuple("::1", 1080));
    EXPECT_EQ(std::tie(socks.username, socks.password), std::tuple("me@x", "p@ss:%zz"));
    EXPECT_FALSE(parse_proxy_url("http://proxy:3128").value().username);
}

TEST(ProxyUrl, RefusesWithoutQuotingAPassword) {
    const std::pair<const char*, const char*> cases[] = {
        {" ", "proxy URL cannot be empty"},
        {"proxy:80", "proxy URL must include scheme (http:// or socks5://)"},
        {"me:sec://ret@proxy:80", "proxy URL must include scheme (http:// or socks5://)"},
        {"https://proxy:80", "https:// TLS proxy is not supported yet; use http:// or socks5://"},
        {"FTP://proxy:80", "unsupported proxy scheme: ftp"},
        {"http:///path", "proxy URL missing host:port"},
        {"http://me:secret@[::1:80", "invalid IPv6 proxy host in '[::1:80'"},
        {"http://[::1]80", "proxy URL missing port"},
        {"http://a b:80", "invalid proxy host"},
        {"http://proxy:0", "proxy port must be between 1 and 65535"},
        {"http://me:secret@proxy:70000", "invalid proxy port '70000'"},
        {"http://proxy:eighty", "invalid proxy port 'eighty'"},
        {"http://proxy:80:me:secret", "invalid proxy port '***'"},
        {"http://proxy:80@me:secret", "invalid proxy port '***'"},
        {"http://me:12/ret@proxy:80", "proxy URL must write '/' in a user name or password as %2F"},
    };
    for (const auto& [url, error] : cases) EXPECT_EQ(parse_proxy_url(url).error().chain(), error) << url;
}

struct Exchange {
    std::string outcome;  ///< What the target's stream began with, or the error.
    std::string sent;
};

/// Connects through a proxy that says `script`, whatever it hears.
Exchange through_proxy(std::string_view url_start, std::string_view target, std::string script,
                       ProxyLimits limits = {}) {
    Exchange exchange;
    tcp::acceptor acceptor(new_strand(), {asio::ip::address_v4::loopback(), 0});
    const std::string url = fmt::format("{}127.0.0.1:{}", url_start, acceptor.local_endpoint().port());
    const auto proxy = [&]() -> Task<void> {
        auto socket = CO_TRY(co_await io(acceptor.async_accept(as_task)));
        SocketStream stream(std::move(socket));
        CO_TRY(co_await stream.write(script));
        if (!script.empty()) CO_TRY(co_await stream.send_eof());
        for (char byte; (co_await stream.read({&byte, 1})).value_or(0) == 1;) exchange.sent += byte;
        co_return ok();
    };
    const auto client = [&]() -> Task<void> {
        auto stream = co_await connect_via_proxy(url, target, 22, limits);
        exchange.outcome = stream ? "????" : stream.error().chain();
        co_return stream ? co_await read_exactly(*stream, exchange.outcome) : ok();
    };
    EXPECT_TRUE(block_on(when_both(proxy(), client())));
    return exchange;
}

TEST(Proxy, SpeaksHttpConnectAndLeavesTheTargetsBytes) {
    const Exchange exchange = through_proxy("http://user@", "fe80::1", "HTTP/1.0 200 OK\r\nA: b\r\n\r\nSSH-");
    EXPECT_EQ(exchange.outcome, "SSH-");
    EXPECT_EQ(exchange.sent,
              "CONNECT [fe80::1]:22 HTTP/1.1\r\nHost: [fe80::1]:22\r\nProxy-Authorization: Basic dXNlcjo=\r\n\r\n");
}

TEST(Proxy, SpeaksSocks5WithEachKindOfAddress) {
    const Exchange named = through_proxy("socks5://u:pw@", "db", "\5\2\1\0\5\0\0\3\1x\0\0SSH-"s);
    EXPECT_EQ(named.outcome, "SSH-");
    EXPECT_EQ(named.sent, "\5\2\0\2\1\1u\2pw\5\1\0\3\2db\0\x16"s);
    const std::string accepted = "\5\0\5\0\0\1\0\0\0\0\0\0SSH-"s;
    EXPECT_EQ(through_proxy("socks5://", "1.2.3.4", accepted).sent, "\5\1\0\5\1\0\1\1\2\3\4\0\x16"s);
    EXPECT_EQ(through_proxy("socks5://", "::1", accepted).sent, "\5\1\0\5\1\0\4"s + std::string(15, 0) + "\1\0\x16"s);
}

TEST(Proxy, ReportsWhatWentWrong) {
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"http://", "HTTP/1.1 407 Who\r\n\r\n", "HTTP CONNECT proxy rejected tunnel: HTTP/1.1 407 Who"},
        {"http://", "\r\n\r\n", "HTTP CONNECT proxy rejected tunnel: "},
        {"http://", "HTTP/1.1 200", "proxy closed connection during HTTP CONNECT"},
        {"http://", std::string(8192, 'x'), "proxy HTTP CONNECT response header too large"},
        {"socks5://", "\4\0"s, "unexpected SOCKS5 version 4"},
        {"socks5://", "\5\xFF", "SOCKS5 proxy rejected authentication methods"},
        {"socks5://", "\5\1", "unsupported SOCKS5 auth method 1"},
        {"socks5://", "\5\2\1\1", "SOCKS5 proxy authentication failed"},
        {"socks5://", "\5\0\5\5\0\1"s, "SOCKS5 proxy connect failed with code 5"},
        {"socks5://", "\5\0\5\0\0\x09"s, "invalid SOCKS5 reply ATYP 9"},
        {"socks5://", "\5", "unexpected end of stream"},
    };
    for (const auto& [url, script, error] : cases) EXPECT_EQ(through_proxy(url, "db", script).outcome, error);

    const ProxyLimits brief{.socks5_exchange = 1ms, .http_reply = 1ms};
    EXPECT_EQ(through_proxy("http://", "db", "", brief).outcome, "proxy HTTP CONNECT timed out");
    EXPECT_EQ(through_proxy("socks5://", "db", "", brief).outcome, "SOCKS5 proxy handshake/connect timed out");
    EXPECT_EQ(block_on(connect_via_proxy("", "db\r\nEvil: 1", 22)).error().chain(), "invalid target host");
}

}  // namespace
}  // namespace tessaron::net
