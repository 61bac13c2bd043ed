#include "sftp/protocol/client.h"

#include <gtest/gtest.h>

#include "base/async.h"
#include "sftp/protocol/window.h"

namespace tessaron::sftp {
namespace {

using namespace std::string_view_literals;

/// Takes every request and never answers.
class SilentStream final : public ByteStream {
public:
    Task<size_t> read(std::span<char>) override {
        CO_TRY(co_await closed.wait());
        co_return 0;
    }
    Task<void> write(std::string_view) override { co_return ok(); }
    void close() override { closed.set(); }

    Event closed;
};

TEST(Client, GivesUpOnASilentServer) {
    const auto stream = std::make_shared<SilentStream>();
    const Result<ClientPtr> client = block_on(Client::start({stream, new_strand()}, 5ms));
    ASSERT_FALSE(client);
    EXPECT_EQ(client.error().chain(), "SFTP request timed out");
    EXPECT_TRUE(is_transient_sftp_error(client.error()));
    EXPECT_TRUE(block_on(stream->closed.wait()));
}

TEST(Packet, AttributesCutShortAnywhereAreAnError) {
    constexpr auto bytes =
        "\x80\0\0\x0F"
        "\0\0\0\1\0\0\0\0"
        "\0\0\0\1\0\0\0\2"
        "\0\0\x41\xED"
        "\0\0\0\3\0\0\0\4"
        "\0\0\0\1\0\0\0\1k\0\0\0\1v"sv;
    const Result<Attributes> whole = FieldReader(bytes).attributes();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size, uint64_t{1} << 32);
    EXPECT_EQ(whole->modified, 4u);
    EXPECT_TRUE(whole->is_directory());
    for (size_t size = 0; size < bytes.size(); ++size) EXPECT_FALSE(FieldReader(bytes.substr(0, size)).attributes());
}

/// What a window settles at on a link of that speed and round trip.
size_t settled_window(double bytes_per_second, double round_trip) {
    constexpr size_t piece = 32 * 1024;
    Window window({piece});
    std::deque<std::pair<double, double>> in_flight;  // when sent, when answered
    double now = 0;
    double link_free = 0;
    for (int answers = 0;; ++answers) {
        for (; window.has_room(); window.sent(piece)) {
            link_free = std::max(link_free, now) + piece / bytes_per_second;
            in_flight.emplace_back(now, link_free + round_trip);
        }
        if (answers == 2000) return in_flight.size() * piece;
        now = in_flight.front().second;
        const std::chrono::duration<double> latency(now - in_flight.front().first);
        window.answered(piece, std::chrono::duration_cast<Duration>(latency));
        in_flight.pop_front();
    }
}

TEST(Window, FillsAFastLinkAndKeepsASlowOneResponsive) {
    EXPECT_EQ(settled_window(200e6, 0.04), largest_window);
    EXPECT_GT(settled_window(5e6, 0.3), 5e6 * 0.3);
    EXPECT_LT(settled_window(200e3, 0.04), 200e3);
}

}  // namespace
}  // namespace tessaron::sftp
