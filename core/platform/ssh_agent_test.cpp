/*
 * Plays the agent's side of a connection with prepared bytes and checks what the client makes of
 * them. The object that agent_sending returns must stay in scope while the client talks to it.
 */
#include "platform/ssh_agent.h"

#include "platform/agent_message.h"
#include "platform/testing/fixtures.h"
#include "platform/testing/peers.h"

namespace tessaron::platform {
namespace {

using namespace fixtures;
using namespace std::literals;

/// Reads the request "ping", sends `frame` unless it is empty, and hangs up, at once or after the client.
std::shared_ptr<void> agent_sending(const std::string& frame, bool stay = true) {
    // Captures by value, because the callback runs after this function has returned and `frame`
    // may refer to a temporary.
    return listen_as_agent([=](const Stream& client) {
        std::string request(8, '\0');
        EXPECT_TRUE(client.read_exactly(request, patience));
        // Four length bytes, then the four of "ping". The s suffix keeps the leading zero bytes,
        // at which a plain literal would end.
        EXPECT_EQ(request, "\0\0\0\4ping"s);
        EXPECT_TRUE(client.write_all(frame, patience));
        // Waits for the client to hang up, so that a missing answer looks like silence and not
        // like the end of the stream.
        if (stay) (void)client.read_some(request, patience);
    });
}

IoResult<std::string> ping() {
    return SshAgent::connect().value().exchange("ping", patience);
}

TEST(Agent, AnswersOfAnyAllowedSizeArriveWhole) {
    const std::string answer(largest_agent_message, 'a');
    const auto agent = agent_sending(frame_agent_message(answer));
    EXPECT_EQ(ping(), answer);
}

TEST(Agent, AnAbsurdLengthIsRefused) {
    const auto agent = agent_sending("\xFF\xFF\xFF\xFF");
    EXPECT_THAT(ping(), FailsWith(std::errc::message_size));
}

TEST(Agent, AHalfAnswerIsAnError) {
    // The length announces nine bytes but only four follow before the agent hangs up.
    const auto agent = agent_sending("\0\0\0\x09half"s, false);
    EXPECT_THAT(ping(), FailsWith(std::errc::connection_reset));
}

TEST(Agent, SilenceEndsAtTheLimit) {
    const auto agent = agent_sending("");
    const Stream stream = connect_agent_stream().value();
    std::string byte(1, '\0');
    EXPECT_TRUE(stream.write_all(frame_agent_message("ping"), patience));
    // The agent took the request and sent nothing, so only the limit can end this read.
    EXPECT_THAT(stream.read_some(byte, 20ms), FailsWith(std::errc::timed_out));
}

}  // namespace
}  // namespace tessaron::platform
