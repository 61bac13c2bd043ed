#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/stream.h"

// What the shared tests need at the far end, made with each system's own means. A peer lives as long as its pointer.
namespace tessaron::platform::fixtures {

/// Listens where this system's agent would, and hands the first connection to `serve` on another thread.
std::shared_ptr<void> listen_as_agent(std::function<void(const Stream&)> serve);

struct LoopedPort {
    std::string path;  ///< Empty when there is none to be had.
    std::shared_ptr<void> peer;
};

/// A serial port that gives back what it is sent.
LoopedPort looped_serial_port();

struct LoopbackListener {
    std::uint16_t port = 0;  ///< 0 when the system offers no such address
    std::shared_ptr<void> socket;
};

/// A TCP socket that listens on 127.0.0.1, or on ::1, on a port that the system picks.
LoopbackListener listen_on_loopback(bool v6);

}  // namespace tessaron::platform::fixtures
