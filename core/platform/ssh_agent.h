#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/io_result.h"
#include "platform/stream.h"

namespace tessaron::platform {

/// A raw connection to the user's agent, for forwarding: the socket that `SSH_AUTH_SOCK` names, or on Windows that
/// pipe or else OpenSSH's own.
IoResult<Stream> connect_agent_stream();

/// The user's agent as a party that answers messages, for logging in. On Windows it is the OpenSSH agent where its
/// pipe opens, and Pageant otherwise.
class SshAgent {
public:
    static IoResult<SshAgent> connect();

    /// Sends one message and waits for the answer; neither holds the four length bytes that frame it.
    IoResult<std::string> exchange(std::string_view request, std::chrono::milliseconds limit) const;

private:
    explicit SshAgent(std::optional<Stream> stream) : stream_(std::move(stream)) {}

    std::optional<Stream> stream_;  ///< Absent for Pageant, which keeps no connection.
};

}  // namespace tessaron::platform
