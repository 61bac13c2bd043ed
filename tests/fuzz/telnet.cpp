// The telnet negotiation, on a server's bytes.

#include "fuzz/target.h"
#include "terminal/telnet_negotiator.h"

namespace tessaron {
namespace {

std::pair<std::string, std::string> data_and_replies(std::string_view bytes, size_t piece) {
    TelnetNegotiator negotiator("xterm");
    std::string data;
    std::string replies = negotiator.opening({255, 24});
    for (size_t at = 0; at < bytes.size(); at += piece) {
        const auto output = negotiator.feed(bytes.substr(at, piece));
        data += output.data;
        replies += output.replies;
    }
    return {data, replies + negotiator.resize({80, 65535})};
}

}  // namespace

void fuzz(std::string_view input) {
    // An empty input makes the piece 0, but then the loop that would advance by it never runs.
    const auto whole = data_and_replies(input, input.size());
    require(whole.first.size() <= input.size());
    // Byte by byte, every longer command is split between calls, so what the negotiator remembers
    // between feeds has to give the same data and replies.
    require(whole == data_and_replies(input, 1));
}

}  // namespace tessaron
