#pragma once

#include <boost/asio/generic/stream_protocol.hpp>

#include "net/duplex_stream.h"
#include "platform/handle.h"

namespace tessaron::net {

/// A connected TCP or local socket.
class SocketStream final : public DuplexStream {
public:
    /// An `asio::ip::tcp::socket` converts to this.
    using Socket = asio::generic::stream_protocol::socket;

    /// Switches Nagle's delay off and keeps the socket from child processes.
    explicit SocketStream(Socket socket);

    /// Takes over a local socket of the platform layer.
    static Result<SocketStream> adopt(platform::Handle handle);

    Task<size_t> read(std::span<char> buffer) override;
    Task<void> write(std::string_view data) override;
    Task<void> send_eof() override;
    void close() override;

    /// The numeric address and the port of the far end of a TCP socket.
    Result<std::pair<std::string, uint16_t>> peer_address() const;
    /// The same of this end.
    Result<std::pair<std::string, uint16_t>> local_address() const;

    /// Gives the socket up, for a library that does its own reading and writing on `strand`.
    Result<Socket> release_to(const Strand& strand) &&;

private:
    Socket socket_;
};

}  // namespace tessaron::net
