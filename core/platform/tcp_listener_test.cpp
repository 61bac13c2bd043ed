#include "platform/tcp_listener.h"

#include "platform/testing/fixtures.h"
#include "platform/testing/peers.h"

namespace tessaron::platform {
namespace {

TEST(TcpListener, TellsWhetherTheCallingUserListens) {
    for (const bool v6 : {false, true}) {
        auto listener = fixtures::listen_on_loopback(v6);
        if (listener.port == 0) continue;  // no IPv6 here
        const std::string_view address = v6 ? "::1" : "127.0.0.1";
        // Wine names no process as the owner of a socket, and what cannot be told counts as another user's.
        const ListenerOwner own = fixtures::is_wine() ? ListenerOwner::other_user : ListenerOwner::calling_user;
        EXPECT_EQ(tcp_listener_owner(address, listener.port), own) << address;
        const std::uint16_t port = listener.port;
        listener = {};
        EXPECT_EQ(tcp_listener_owner(address, port), ListenerOwner::nobody) << address;
    }
    EXPECT_EQ(tcp_listener_owner("localhost", 1).error(), std::errc::invalid_argument);
}

}  // namespace
}  // namespace tessaron::platform
