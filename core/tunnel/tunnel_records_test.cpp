#include "tunnel/tunnel_records.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

using enum TunnelKind;

TEST(TunnelRequest, IsNormalisedOrRefusedForItsFirstFault) {
    const std::pair<TunnelRoute, std::string_view> cases[] = {
        {{local, " [::1] ", 1, " db-1.lan ", 2}, "[::1]:1 -> db-1.lan:2"},
        {{remote, "  ", 8080, "", 0}, "R 127.0.0.1:0 -> 127.0.0.1:8080"},
        {{dynamic, "0.0.0.0", 1080, "a b/c", 9}, "SOCKS5 0.0.0.0:1080"},
        {{local, "a\u00A0b", 0, "", 0}, "invalid localHost: 'a\u00A0b'"},
        {{local, "a/b", 1, "db", 2}, "invalid localHost: 'a/b'"},
        {{local, "", 0, "", 0}, "localPort must be between 1 and 65535"},
        {{local, "", 1, " ", 0}, "invalid remoteHost: ''"},
        {{remote, "", 1, "a\x7F", 2}, "invalid remoteHost: 'a\x7F'"},
        {{local, "", 1, "db", 0}, "remotePort must be between 1 and 65535"},
    };
    for (const auto& [route, expected] : cases) {
        const auto checked = validate_tunnel_request({.session_id = "s", .route = route});
        EXPECT_EQ(checked ? default_tunnel_name(*checked) : checked.error().chain(), expected);
    }
    EXPECT_EQ(validate_tunnel_request({.session_id = " "}).error().chain(), "sessionId cannot be empty");
}

}  // namespace
}  // namespace tessaron
