/*
 * Builds whole transfers from partial ones by repeating read_some and write_some on what is left;
 * an empty buffer succeeds at once.
 */
#include "platform/stream.h"

namespace tessaron::platform {

IoResult<> Stream::read_exactly(std::span<char> buffer, std::chrono::milliseconds limit) const {
    while (!buffer.empty()) {
        // The limit starts anew on each pass: three pieces at 100 ms may take nearly 300 ms.
        const auto count = read_some(buffer, limit);
        if (!count) return std::unexpected(count.error());
        // Zero marks the end of the stream; without this check the loop would never finish.
        if (*count == 0) return io_failure(std::errc::connection_reset);
        buffer = buffer.subspan(*count);
    }
    return {};
}

IoResult<> Stream::write_all(std::string_view bytes, std::chrono::milliseconds limit) const {
    while (!bytes.empty()) {
        const auto count = write_some(bytes, limit);
        if (!count) return std::unexpected(count.error());
        bytes.remove_prefix(*count);
    }
    return {};
}

}  // namespace tessaron::platform
