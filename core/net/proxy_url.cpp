#include "net/proxy_url.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::net {
namespace {

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    while (!text.empty()) {
        const bool is_escape = text.front() == '%' && text.size() >= 3;
        const auto byte = is_escape ? parse_number<uint8_t>(text.substr(1, 2), 16) : std::nullopt;
        bytes += byte ? static_cast<char>(*byte) : text.front();
        text.remove_prefix(byte ? 3 : 1);
    }
    std::string decoded = utf8_lossy(bytes);
    platform::wipe(bytes);
    return decoded;
}

Result<ProxyKind> parse_scheme(const std::string& scheme) {
    if (scheme == "http") return ProxyKind::http_connect;
    if (scheme == "socks5" || scheme == "socks5h") return ProxyKind::socks5;
    if (scheme == "https") return fail("https:// TLS proxy is not supported yet; use http:// or socks5://");
    return fail("unsupported proxy scheme: {}", scheme);
}

using HostAndPort = std::pair<std::string_view, std::string_view>;

Result<HostAndPort> split_address(std::string_view address) {
    if (!address.starts_with('[')) {
        if (const auto parts = split_last(address, ":")) return *parts;
        return fail("proxy URL missing port");
    }
    const auto parts = split_once(address.substr(1), "]");
    if (!parts) return fail("invalid IPv6 proxy host in '{}'", address);
    if (!parts->second.starts_with(':')) return fail("proxy URL missing port");
    return HostAndPort(parts->first, parts->second.substr(1));
}

/// In "host:port@user:password" and "host:port:user:password", which people do write, the port is no port.
bool may_be_password(std::string_view port, std::string_view authority) {
    if (std::ranges::all_of(port, is_ascii_digit) && port.size() <= 5) return false;
    return std::ranges::count(authority.substr(authority.rfind(']') + 1), ':') > 1;
}

}  // namespace

bool is_plain_host(std::string_view host) {
    for (std::string_view rest = host; !rest.empty();) {
        const DecodedChar next = decode_char(rest);
        if (next.code < 0x20 || (next.code >= 0x7F && next.code <= 0x9F) || is_white_space(next.code)) return false;
        rest.remove_prefix(next.size);
    }
    return !host.empty();
}

Result<ProxyConfig> parse_proxy_url(std::string_view url) {
    if (is_blank(url)) return fail("proxy URL cannot be empty");
    const auto scheme = split_once(trim(url), "://");
    if (!scheme || scheme->first.contains(':')) return fail("proxy URL must include scheme (http:// or socks5://)");
    ProxyConfig proxy;
    proxy.kind = TRY(parse_scheme(ascii_lower(scheme->first)));

    const auto [before_path, path] = split_once(scheme->second, "/").value_or(std::pair(scheme->second, ""));
    // Otherwise the start of the password would be taken for the address.
    if (path.contains('@')) return fail("proxy URL must write '/' in a user name or password as %2F");
    const std::string_view authority = trim(before_path);
    if (authority.empty()) return fail("proxy URL missing host:port");

    const auto credentials = split_last(authority, "@");
    if (credentials) {
        const auto [user, password] = split_once(credentials->first, ":").value_or(std::pair(credentials->first, ""));
        proxy.username = percent_decode(user);
        proxy.password = percent_decode(password);
    }

    const auto [host, port_text] = TRY(split_address(credentials ? credentials->second : authority));
    proxy.host = trim(host);
    if (!is_plain_host(proxy.host)) return fail("invalid proxy host");
    const auto port = parse_number<uint16_t>(trim(port_text));
    if (!port) return fail("invalid proxy port '{}'", may_be_password(port_text, authority) ? "***" : port_text);
    if (*port == 0) return fail("proxy port must be between 1 and 65535");
    proxy.port = *port;
    return proxy;
}

}  // namespace tessaron::net
