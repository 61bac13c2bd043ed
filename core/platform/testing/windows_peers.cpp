#include <thread>

#include "platform/testing/fixtures.h"
#include "platform/testing/peers.h"
#include "platform/windows/win32.h"

namespace tessaron::platform::fixtures {

std::shared_ptr<void> listen_as_agent(std::function<void(const Stream&)> serve) {
    constexpr DWORD mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE;
    Stream pipe(windows::adopt(::CreateNamedPipeW(LR"(\\.\pipe\openssh-ssh-agent)", mode, 0, 1, 0, 0, 0, nullptr)));
    EXPECT_NE(pipe.native(), no_handle) << "the system's own agent must not be running";
    return std::make_shared<std::jthread>([serve = std::move(serve), pipe = std::move(pipe)]() mutable {
        OVERLAPPED connection{};
        DWORD unused = 0;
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

}  // namespace tessaron::platform::fixtures
