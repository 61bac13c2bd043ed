#include "net/token_requests.h"

#include "base/async.h"
#include "base/log.h"
#include "net/dial.h"
#include "net/listener.h"

namespace tessaron::net {
namespace {

constexpr std::string_view loopback = "127.0.0.1";
constexpr Duration request_limit = 2s;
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

Async<> serve_token_requests(std::string token, std::function<void(uint16_t port)> listening,
                             std::function<Task<std::string>(std::string_view request)> answer) {
    auto listener = co_await Listener::bind(std::string(loopback), 0);
    if (!listener) {
        log_warn("tessaron_core::net", "other programs cannot reach this one: {}", listener.error());
        co_return;
    }
    listening(listener->port());
    // One at a time: requests come from a person's click or a program's start, and a flood waits behind the first.
    while (auto accepted = co_await listener->accept()) co_await answer_one(*std::move(accepted), token, answer);
}

Task<std::string> send_token_request(uint16_t port, std::string_view token, std::string_view request, Duration limit) {
    auto stream = CO_TRY(co_await dial(std::string(loopback), port, request_limit, "timed out connecting",
                                       "failed connecting"));
    CO_TRY(co_await with_timeout(request_limit, stream.write(fmt::format("{} {}\n", token, request))));
    co_return co_await with_timeout(limit, read_line(stream));
}

}  // namespace tessaron::net
