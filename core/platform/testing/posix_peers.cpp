#include <fcntl.h>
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
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    Handle listener(::socket(AF_UNIX, SOCK_STREAM, 0));
    EXPECT_EQ(::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(listener.get(), 1), 0);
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
            const std::size_t count = master.read_some(buffer, std::chrono::milliseconds(10)).value_or(0);
            EXPECT_TRUE(master.write_all({buffer.data(), count}, patience));
        }
    };
    return {path.data(), std::make_shared<std::jthread>(std::move(echo))};
}

}  // namespace tessaron::platform::fixtures
