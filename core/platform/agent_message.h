#pragma once

#include <string>

#include "platform/stream.h"

namespace tessaron::platform {

/// The most that OpenSSH's own programs accept.
inline constexpr std::size_t largest_agent_message = 256 * 1024;
inline constexpr std::size_t agent_length_size = 4;

/// The message behind its big-endian length.
std::string frame_agent_message(std::string_view message);

/// The length at the head of a frame, or `message_size` when it is larger than any true message.
IoResult<std::size_t> agent_message_length(std::string_view frame);

IoResult<std::string> exchange_agent_message(const Stream& agent, std::string_view request,
                                             std::chrono::milliseconds limit);

}  // namespace tessaron::platform
