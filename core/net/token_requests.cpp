#include "net/token_requests.h"

#include <boost/asio/local/stream_protocol.hpp>

#include "base/async.h"
#include "base/job.h"
#include "base/log.h"
#include "base/uuid.h"
#include "net/socket_stream.h"
#include "platform/socket.h"

namespace tessaron::net {
namespace {

using Local = asio::local::stream_protocol;

constexpr Duration request_limit = 2s;
/// Requests answered side by side; a connection beyond them is closed at once, so that none waits behind a flood.
constexpr size_t most_requests = 16;

/// In the abstract namespace: nothing in the file system, and gone with the process.
Local::endpoint endpoint_of(std::string_view address) {
    return Local::endpoint(std::string(1, '\0') + std::string(address));
}
constexpr size_t longest_line = 256;

/// Up to a line feed, within a bound: the line without it.
Task<std::string> read_line(SocketStream& stream) {
    std::string line;
    std::array<char, 128> buffer{};
    while (line.size() <= longest_line) {
        const size_t count = CO_TRY(co_await stream.read(buffer));
        if (count == 0) break;
        line.append(buffer.data(), count);
        if (const size_t end = line.find('\n'); end != std::string::npos) co_return line.substr(0, end);
    }
    co_return fail("the other program sent no line");
}

bool same_token(std::string_view given, std::string_view token) {
    if (given.size() != token.size()) return false;
    unsigned char difference = 0;
    for (size_t at = 0; at < token.size(); ++at) difference |= given[at] ^ token[at];
    return difference == 0;
}

Async<> answer_one(SocketStream stream, std::string_view token,
                   const std::function<Task<std::string>(std::string_view)>& answer) {
    const auto line = co_await with_timeout(request_limit, read_line(stream));
    if (!line) co_return;
    const size_t space = line->find(' ');
    if (space == std::string::npos || !same_token(std::string_view(*line).substr(0, space), token)) co_return;
    const auto reply = co_await answer(std::string_view(*line).substr(space + 1));
    if (!reply) {
        log_warn("tessaron_core::net", "failed answering a request of another program: {}", reply.error());
        co_return;
    }
    std::ignore = co_await with_timeout(request_limit, stream.write(*reply + "\n"));
}

}  // namespace

Task<void> serve_token_requests(std::string token, std::function<void(std::string_view address)> listening,
                                std::function<Task<std::string>(std::string_view request)> answer) {
    const std::string address = "tessaron-" + new_uuid();
    Local::acceptor acceptor(co_await asio::this_coro::executor);
    boost::system::error_code error;
    acceptor.open(Local(), error);
    if (!error) platform::keep_from_children(acceptor.native_handle());
    if (!error) acceptor.bind(endpoint_of(address), error);
    if (!error) acceptor.listen(Local::acceptor::max_listen_connections, error);
    if (error) co_return fail(error);
    listening(address);
    JobSet requests;
    Result<void> ended = ok();
    for (;;) {
        Local::socket socket(co_await asio::this_coro::executor);
        if (const auto accepted = co_await io(acceptor.async_accept(socket, as_task)); !accepted) {
            ended = accepted.error().is_cancelled() ? accepted : co_await sleep_for(50ms);
            if (!ended) break;
            continue;
        }
        // An abstract name is seen by every account on the machine: whoever is not this user is dropped at once.
        if (!platform::peer_is_this_user(socket.native_handle()).value_or(false)) continue;
        if (requests.size() >= most_requests) continue;
        requests.spawn([stream = SocketStream(std::move(socket)), token, answer]() mutable -> Async<> {
            co_await answer_one(std::move(stream), token, answer);
        });
    }
    // The requests use `answer`, which ends with this call.
    requests.cancel();
    std::ignore = co_await shielded(requests.wait());
    co_return ended;
}

Task<std::string> send_token_request(std::string_view address, std::string_view token, std::string_view request,
                                     Duration limit) {
    Local::socket socket(co_await asio::this_coro::executor);
    CO_TRY(co_await with_timeout(request_limit, io(socket.async_connect(endpoint_of(address), as_task))));
    // The name is seen by every account, and may be taken by another once its owner is gone: the token goes only to
    // a listener of this user.
    if (!platform::peer_is_this_user(socket.native_handle()).value_or(false)) {
        co_return fail("the program at {} runs as another user, or cannot be told; not sending it the token", address);
    }
    SocketStream stream(std::move(socket));
    CO_TRY(co_await with_timeout(request_limit, stream.write(fmt::format("{} {}\n", token, request))));
    co_return co_await with_timeout(limit, read_line(stream));
}

}  // namespace tessaron::net
