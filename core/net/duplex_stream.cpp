#include "net/duplex_stream.h"

#include "base/async.h"

namespace tessaron::net {

Task<void> read_exactly(ByteStream& stream, std::span<char> buffer) {
    while (!buffer.empty()) {
        const size_t count = CO_TRY(co_await stream.read(buffer));
        if (count == 0) co_return fail("unexpected end of stream");
        buffer = buffer.subspan(count);
    }
    co_return ok();
}

Task<void> copy_stream(ByteStream& from, DuplexStream& to, std::function<void(size_t)> copied) {
    constexpr size_t buffer_size = 256 * 1024;
    // Left uninitialised, so that a quiet stream costs only the pages it has used.
    const auto buffer = std::make_unique_for_overwrite<char[]>(buffer_size);
    for (;;) {
        const size_t count = CO_TRY(co_await from.read({buffer.get(), buffer_size}));
        if (count == 0) co_return co_await to.send_eof();
        CO_TRY(co_await to.write({buffer.get(), count}));
        if (copied) copied(count);
    }
}

Task<void> join_streams(DuplexStream& one, DuplexStream& other) {
    return when_both(copy_stream(one, other), copy_stream(other, one));
}

}  // namespace tessaron::net
