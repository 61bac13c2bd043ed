#include "net/socket_stream.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/local/stream_protocol.hpp>
#include <boost/asio/write.hpp>
#include <cstring>

#include "base/runtime.h"
#include "platform/socket.h"

namespace tessaron::net {
namespace {

using Socket = SocketStream::Socket;

Result<Socket> socket_on(const Strand& strand, platform::Handle handle) {
    Socket socket(strand);
    boost::system::error_code error;
    // The protocol only matters for connecting and accepting.
    socket.assign(asio::local::stream_protocol(), handle.get(), error);
    if (error) return fail(error);
    handle.release();
    return socket;
}

}  // namespace

SocketStream::SocketStream(Socket socket) : socket_(std::move(socket)) {
    boost::system::error_code ignored;
    socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
    // A telnet server sends one byte of its "data mark" as urgent. Without that byte the other would pass for output.
    socket_.set_option(asio::socket_base::out_of_band_inline(true), ignored);
    // The first operation would do this, and so change the socket object under an operation of another strand.
    socket_.non_blocking(true, ignored);
    platform::keep_from_children(socket_.native_handle());
}

Result<SocketStream> SocketStream::adopt(platform::Handle handle) {
    return SocketStream(TRY(socket_on(new_strand(), std::move(handle))));
}

namespace {

template <class Endpoint>
Result<std::pair<std::string, uint16_t>> tcp_address(const Endpoint& given) {
    const int family = given.protocol().family();
    asio::ip::tcp::endpoint tcp;
    if ((family != asio::ip::tcp::v4().family() && family != asio::ip::tcp::v6().family()) ||
        given.size() > tcp.capacity()) {
        return fail("not a TCP socket");
    }
    std::memcpy(tcp.data(), given.data(), given.size());
    tcp.resize(given.size());
    return std::pair(tcp.address().to_string(), tcp.port());
}

}  // namespace

Result<std::pair<std::string, uint16_t>> SocketStream::peer_address() const {
    boost::system::error_code error;
    const auto peer = socket_.remote_endpoint(error);
    if (error) return fail(error);
    return tcp_address(peer);
}

Result<std::pair<std::string, uint16_t>> SocketStream::local_address() const {
    boost::system::error_code error;
    const auto local = socket_.local_endpoint(error);
    if (error) return fail(error);
    return tcp_address(local);
}

Result<Socket> SocketStream::release_to(const Strand& strand) && {
    boost::system::error_code error;
    platform::Handle handle(socket_.release(error));
    if (error) return fail(error);
    return socket_on(strand, std::move(handle));
}

Task<size_t> SocketStream::read(std::span<char> buffer) {
    CO_TRY(co_await check_cancelled());
    const auto [error, count] = co_await socket_.async_read_some(asio::buffer(buffer.data(), buffer.size()), as_task);
    if (error && error != asio::error::eof) co_return fail(error);
    co_return count;
}

Task<void> SocketStream::write(std::string_view data) {
    CO_TRY(co_await check_cancelled());
    // Most writes fit at once, and reporting that through Asio would cost a turn of the strand.
    boost::system::error_code error;
    data.remove_prefix(socket_.write_some(asio::buffer(data), error));
    if (error && error != asio::error::would_block) co_return fail(error);
    if (!data.empty()) CO_TRY(co_await io(asio::async_write(socket_, asio::buffer(data), as_task)));
    co_return ok();
}

Task<void> SocketStream::send_eof() {
    boost::system::error_code error;
    socket_.shutdown(Socket::shutdown_send, error);
    if (error && error != asio::error::not_connected) co_return fail(error);
    co_return ok();
}

void SocketStream::close() {
    // Unlike closing the descriptor, this is safe beside operations on other strands, and it wakes them.
    boost::system::error_code ignored;
    socket_.shutdown(Socket::shutdown_both, ignored);
}

}  // namespace tessaron::net
