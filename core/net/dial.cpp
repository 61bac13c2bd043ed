#include "net/dial.h"

#include <boost/asio/io_context.hpp>

#include "base/async.h"

namespace tessaron::net {
namespace {

using asio::ip::tcp;

Result<std::vector<tcp::endpoint>> look_up(const std::string& host, uint16_t port) {
    asio::io_context context;
    boost::system::error_code error;
    const auto found =
        tcp::resolver(context).resolve(host, std::to_string(port), tcp::resolver::numeric_service, error);
    if (error) return fail(CoreError(error).context("failed to look up the address"));
    if (found.empty()) return fail("the name has no address");
    return std::vector<tcp::endpoint>(found.begin(), found.end());
}

std::string without_brackets(std::string host) {
    return host.starts_with('[') && host.ends_with(']') ? host.substr(1, host.size() - 2) : host;
}

}  // namespace

Task<std::vector<tcp::endpoint>> resolve(std::string host, uint16_t port) {
    host = without_brackets(std::move(host));
    // The system would read the one as "this machine", and cut the other short.
    if (host.empty() || host.contains('\0')) co_return fail("invalid host name");
    boost::system::error_code not_an_address;
    const auto address = asio::ip::make_address(host, not_an_address);
    if (!not_an_address) co_return std::vector{tcp::endpoint(address, port)};
    co_return co_await abandonable_blocking([host, port] { return look_up(host, port); });
}

Task<SocketStream> dial(std::string host, uint16_t port) {
    const auto endpoints = CO_TRY(co_await resolve(std::move(host), port));
    Result<void> connected;
    for (const tcp::endpoint& endpoint : endpoints) {
        tcp::socket socket(co_await asio::this_coro::executor);
        connected = co_await io(socket.async_connect(endpoint, as_task));
        if (connected) co_return SocketStream(std::move(socket));
    }
    co_return fail(connected.error());
}

Task<SocketStream> dial(std::string host, uint16_t port, Duration limit, std::string timeout_text,
                        std::string failure_text) {
    const auto attempt = [&]() -> Task<SocketStream> {
        co_return with_context(co_await dial(host, port), "{}", failure_text);
    };
    co_return co_await with_timeout(limit, attempt(), std::move(timeout_text));
}

std::string authority(std::string_view host, uint16_t port) {
    if (host.contains(':') && !host.starts_with('[')) return fmt::format("[{}]:{}", host, port);
    return fmt::format("{}:{}", host, port);
}

}  // namespace tessaron::net
