// Both sides of SOCKS5: the bytes are a client's to a dynamic tunnel, a proxy's to us, and a proxy's address.

#include "net/socks5.h"

#include "base/async.h"
#include "base/utf8.h"
#include "fuzz/recorded_peer.h"
#include "fuzz/target.h"
#include "tunnel/socks5_server.h"

void tessaron::fuzz(std::string_view input) {
    RecordedPeer client(input);
    if (const auto target = block_on(socks5_accept_handshake(client))) {
        require(target->port != 0 && is_utf8(target->host) && net::is_plain_host(target->host));
    }

    RecordedPeer proxy(input);
    const net::ProxyConfig login{.kind = net::ProxyKind::socks5, .username = "user", .password = "password"};
    std::ignore = block_on(net::socks5_connect(proxy, login, "target.example", 22));

    if (const auto address = net::parse_proxy_url(utf8_lossy(input))) require(net::is_plain_host(address->host));
}
