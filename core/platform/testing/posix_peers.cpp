/*
 * Builds the far ends that shared tests talk to on POSIX systems: a Unix socket, a pseudo terminal
 * and a TCP listener. The agent and the serial port each run on a std::jthread behind the returned
 * pointer, so dropping that pointer joins the thread. An end is set up before its function
 * returns, so a test may connect at once.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <array>
#include <thread>

#include "platform/testing/fixtures.h"
#include "platform/testing/peers.h"

namespace tessaron::platform::fixtures {

std::shared_ptr<void> listen_as_agent(std::function<void(const Stream&)> serve) {
    const std::string path = temporary_folder() / ("agent-" + std::to_string(std::random_device()()));
    sockaddr_un address{.sun_family = AF_UNIX};
    // At most the size less one is copied, so the zeroed last byte still ends the path.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    Handle listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    EXPECT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener.get(), 1), 0);
    // The thread takes over the listener and the variable, which sits behind a pointer because
    // ScopedVariable cannot be moved and the lambda must be. It accepts one connection, so a test
    // has to connect before it drops the pointer.
    return std::make_shared<std::jthread>([path, serve = std::move(serve), listener = std::move(listener),
                                           variable = std::make_unique<ScopedVariable>("SSH_AUTH_SOCK", path)] {
        serve(Stream(Handle(::accept4(listener.get(), nullptr, nullptr, SOCK_NONBLOCK))));
        EXPECT_TRUE(remove_file(path));
    });
}

LoopedPort looped_serial_port() {
    Stream master(Handle(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK)));
    std::array<char, 64> path{};
    ::unlockpt(master.native());
    ::ptsname_r(master.native(), path.data(), path.size());
    // While nobody holds the port open, its far end only reports errors.
    Handle keep_open(::open(path.data(), O_RDWR | O_NOCTTY));
    auto echo = [master = std::move(master), keep_open = std::move(keep_open)](const std::stop_token& stop) {
        std::array<char, 256> buffer{};
        while (!stop.stop_requested()) {
            // The short wait brings the loop back to the stop flag; a read that fails counts as
            // zero bytes.
            const std::size_t count = master.read_some(buffer, std::chrono::milliseconds(10)).value_or(0);
            EXPECT_TRUE(master.write_all({buffer.data(), count}, patience));
        }
    };
    return {path.data(), std::make_shared<std::jthread>(std::move(echo))};
}

LoopbackListener listen_on_loopback(bool v6) {
    auto socket = std::make_shared<Handle>(::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_storage address{};
    socklen_t size = v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (v6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(address);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    }
    // The port was left at zero, so bind picks a free one and getsockname writes it back into
    // address.
    if (::bind(socket->get(), reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(socket->get(), 1) != 0 ||
        ::getsockname(socket->get(), reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return {};
    }
    const in_port_t port =
        v6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port : reinterpret_cast<sockaddr_in&>(address).sin_port;
    // The port is in network order: the bytes 0x1F 0x90 give 8080 on any machine.
    return {ntohs(port), socket};
}

}  // namespace tessaron::platform::fixtures
