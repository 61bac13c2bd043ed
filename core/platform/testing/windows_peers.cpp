// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <thread>

#include "platform/testing/fixtures.h"
#include "platform/testing/peers.h"
#include "platform/windows/win32.h"

namespace tessaron::platform::fixtures {

std::shared_ptr<void> listen_as_agent(std::function<void(const Stream&)> serve) {
    // FILE_FLAG_FIRST_PIPE_INSTANCE makes the creation fail when the name is already taken,
    // instead of adding an instance to another server's pipe.
    constexpr DWORD mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
    Stream pipe(windows::adopt(::CreateNamedPipeW(LR"(\\.\pipe\openssh-ssh-agent)", mode, 0, 1, 0, 0, 0, nullptr)));
    EXPECT_NE(pipe.native(), no_handle) << "the system's own agent must not be running";
    // The lambda is mutable because it moves the pipe on into the Stream for serve. Dropping the
    // returned pointer joins the thread, which waits until a client has connected.
    return std::make_shared<std::jthread>([serve = std::move(serve), pipe = std::move(pipe)]() mutable {
        OVERLAPPED connection{};
        DWORD unused = 0;
        // A client may connect before this call; it then fails with ERROR_PIPE_CONNECTED and there
        // is nothing to wait for. Only ERROR_IO_PENDING needs the wait.
        if (!::ConnectNamedPipe(pipe.native(), &connection) && ::GetLastError() == ERROR_IO_PENDING) {
            ::GetOverlappedResult(pipe.native(), &connection, &unused, TRUE);
        }
        serve(Stream(std::move(pipe)));
    });
}

/// It takes a loop-back plug, or a port that Wine maps to an echoing terminal.
LoopedPort looped_serial_port() {
    return {environment_variable("TESSARON_LOOPED_PORT").value_or(""), nullptr};
}

LoopbackListener listen_on_loopback(bool v6) {
    // The initializer of a static runs once, so Winsock starts on the first call and the outcome
    // holds for later ones.
    static const bool started = [] {
        WSADATA data{};
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started) return {};
    const SOCKET made = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (made == INVALID_SOCKET) return {};
    // Owned from here on, so the early return below closes the socket too.
    const std::shared_ptr<void> socket(reinterpret_cast<void*>(made),
                                       [](void* held) { ::closesocket(reinterpret_cast<SOCKET>(held)); });
    sockaddr_storage address{};
    int size = v6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (v6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
    } else {
        auto& in4 = reinterpret_cast<sockaddr_in&>(address);
        in4.sin_family = AF_INET;
        in4.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    }
    // With port zero in address, bind picks a free port, and getsockname overwrites address with
    // it.
    if (::bind(made, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(made, 1) != 0 ||
        ::getsockname(made, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        return {};
    }
    const USHORT port =
        v6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port : reinterpret_cast<sockaddr_in&>(address).sin_port;
    return {::ntohs(port), socket};
}

}  // namespace tessaron::platform::fixtures
