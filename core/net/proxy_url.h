#pragma once

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "platform/wipe.h"

namespace tessaron::net {

enum class ProxyKind { http_connect, socks5 };

struct ProxyConfig {
    ProxyKind kind = ProxyKind::http_connect;
    std::string host;  ///< An IPv6 address has no brackets.
    uint16_t port = 0;
    std::optional<std::string> username;
    std::string password;

    ~ProxyConfig() { platform::wipe(password); }
};

/// Reads "scheme://[user[:password]@]host:port". No error quotes what might be part of a password.
Result<ProxyConfig> parse_proxy_url(std::string_view url);

/// Not empty, and without the white space and control characters that could break out of a request.
bool is_plain_host(std::string_view host);

}  // namespace tessaron::net
