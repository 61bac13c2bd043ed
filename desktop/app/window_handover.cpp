#include "app/window_handover.h"

#include <charconv>

#include "base/async.h"
#include "base/log.h"
#include "base/text.h"
#include "crypto/random.h"
#include "net/dial.h"
#include "net/listener.h"

namespace tessaron {
namespace {

constexpr std::string_view loopback = "127.0.0.1";
constexpr std::string_view shown = "shown\n";
constexpr Duration request_limit = 2s;
/// Showing a window may wait for the event loop, which a modal dialog of the owner can hold.
constexpr Duration answer_limit = 10s;
constexpr size_t longest_request = 128;

/// Reads up to a line feed, within a bound. The line without it, or nothing when the far end stops first.
Task<std::string> read_line(net::SocketStream& stream, size_t longest) {
    std::string line;
    std::array<char, 128> buffer{};
    while (line.size() <= longest) {
        const size_t count = CO_TRY(co_await stream.read(buffer));
        if (count == 0) break;
        line.append(buffer.data(), count);
        if (const size_t end = line.find('\n'); end != std::string::npos) co_return line.substr(0, end);
    }
    co_return fail("no line");
}

bool same_token(std::string_view given, std::string_view token) {
    if (given.size() != token.size()) return false;
    unsigned char difference = 0;
    for (size_t at = 0; at < token.size(); ++at) difference |= given[at] ^ token[at];
    return difference == 0;
}

Async<> answer(net::SocketStream stream, std::string_view token, const std::function<Task<void>()>& bring_forward) {
    const auto given = co_await with_timeout(request_limit, read_line(stream, longest_request));
    if (!given || !same_token(*given, token)) co_return;
    if (const auto brought = co_await bring_forward(); !brought) {
        log_warn("tessaron_desktop", "failed bringing the window forward for a second start: {}", brought.error());
        co_return;
    }
    std::ignore = co_await with_timeout(request_limit, stream.write(shown));
}

}  // namespace

Async<> serve_window_handovers(const FolderOwner& owner, std::function<Task<void>()> bring_forward) {
    auto listener = co_await net::Listener::bind(std::string(loopback), 0);
    if (!listener) {
        log_warn("tessaron_desktop", "a second start cannot reach this window: {}", listener.error());
        co_return;
    }
    // The data folder is the user's alone, so only the user learns the token.
    const std::string token = random_hex_token();
    owner.announce(fmt::format("window {} {}", listener->port(), token));
    while (auto accepted = co_await listener->accept()) {
        // One at a time: a second start is a person's click, and a flood waits behind the first.
        co_await answer(*std::move(accepted), token, bring_forward);
    }
}

Task<bool> hand_over_to_owner(const Path& data_dir) {
    const std::string announced = FolderOwner::announced(data_dir);
    const std::vector<std::string_view> words = split_words(announced);
    uint16_t port = 0;
    if (words.size() != 3 || words[0] != "window") co_return false;
    if (std::from_chars(words[1].data(), words[1].data() + words[1].size(), port).ec != std::errc() || port == 0) {
        co_return false;
    }
    auto stream = co_await net::dial(std::string(loopback), port, request_limit, "timed out", "failed connecting");
    if (!stream) co_return false;
    if (!co_await with_timeout(request_limit, stream->write(fmt::format("{}\n", words[2])))) co_return false;
    const auto reply = co_await with_timeout(answer_limit, read_line(*stream, shown.size()));
    co_return reply && *reply + "\n" == shown;
}

}  // namespace tessaron
