#pragma once

#include "net/duplex_stream.h"

namespace tessaron {

/// Says its bytes, in pieces whose size follows from their number, and ends. Keeps what it hears.
class RecordedPeer final : public net::DuplexStream {
public:
    explicit RecordedPeer(std::string_view bytes) : unread_(bytes), piece_(size_t{1} << bytes.size() % 12) {}

    Task<size_t> read(std::span<char> buffer) override {
        const size_t size = unread_.copy(buffer.data(), std::min(buffer.size(), piece_));
        unread_.remove_prefix(size);
        co_return size;
    }
    Task<void> write(std::string_view data) override {
        heard += data;
        co_return ok();
    }
    Task<void> send_eof() override { co_return ok(); }
    void close() override {}

    std::string heard;

private:
    std::string_view unread_;
    const size_t piece_;
};

}  // namespace tessaron
