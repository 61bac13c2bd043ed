#include "terminal/telnet_stream.h"

namespace tessaron {

TelnetStream::TelnetStream(std::unique_ptr<ByteStream> connection, std::string term_type)
    : connection_(std::move(connection)), negotiator_(TelnetNegotiator(std::move(term_type))) {}

Async<> TelnetStream::begin(TerminalSize size) {
    std::string opening = negotiator_.lock()->opening(size);
    std::ignore = co_await send(std::move(opening));
}

Task<size_t> TelnetStream::read(std::span<char> buffer) {
    while (!closed_) {
        const auto count = co_await connection_->read(buffer);
        if (!count) co_return fail("Telnet connection error: {}", count.error());
        if (*count == 0) break;
        auto [data, replies] = negotiator_.lock()->feed({buffer.data(), *count});
        if (!co_await send(std::move(replies))) co_return fail("Telnet write failed");
        if (!data.empty()) co_return data.copy(buffer.data(), buffer.size());
    }
    co_return 0;
}

Task<void> TelnetStream::write(std::string_view data) {
    return send(telnet_escape(data));
}

Task<void> TelnetStream::resize(TerminalSize size) {
    std::string report = negotiator_.lock()->resize(size);
    std::ignore = co_await send(std::move(report));
    co_return ok();
}

Task<void> TelnetStream::send(std::string bytes) {
    if (bytes.empty()) co_return ok();
    const auto turn = CO_TRY(co_await sending_.acquire());
    co_return co_await connection_->write(bytes);
}

void TelnetStream::close() {
    closed_ = true;
    connection_->close();
}

Async<CloseReason> TelnetStream::finish(std::optional<CoreError> read_error) {
    lost_ = !closed_;
    co_return lost_&& read_error ? CloseReason(read_error->chain()) : std::nullopt;
}

}  // namespace tessaron
