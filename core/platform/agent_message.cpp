#include "platform/agent_message.h"

namespace tessaron::platform {

std::string frame_agent_message(std::string_view message) {
    std::string frame;
    for (const int shift : {24, 16, 8, 0}) frame += static_cast<char>(message.size() >> shift);
    return frame.append(message);
}

IoResult<std::size_t> agent_message_length(std::string_view frame) {
    std::size_t length = 0;
    for (const char byte : frame.substr(0, agent_length_size)) length = length << 8 | static_cast<unsigned char>(byte);
    if (length > largest_agent_message) return io_failure(std::errc::message_size);
    return length;
}

IoResult<std::string> exchange_agent_message(const Stream& agent, std::string_view request,
                                             std::chrono::milliseconds limit) {
    if (const auto sent = agent.write_all(frame_agent_message(request), limit); !sent) {
        return std::unexpected(sent.error());
    }
    std::string head(agent_length_size, '\0');
    if (const auto read = agent.read_exactly(head, limit); !read) return std::unexpected(read.error());
    const auto length = agent_message_length(head);
    if (!length) return std::unexpected(length.error());
    std::string answer(*length, '\0');
    if (const auto read = agent.read_exactly(answer, limit); !read) return std::unexpected(read.error());
    return answer;
}

}  // namespace tessaron::platform
