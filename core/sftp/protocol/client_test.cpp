/*
 * Runs the SFTP client, request multiplexer, attribute parser and window without a network. Two
 * in-memory streams take the server's place: one swallows requests, the other records request ids
 * so that a test can answer them in an order of its choosing. The deadline tests use real but
 * short times, while the window test steps a simulated clock. The streams are shared between the
 * test body and the multiplexer's own job, so their state changes go through an event or a
 * condition.
 */
#include "sftp/protocol/client.h"

#include <gtest/gtest.h>

#include "base/async.h"
#include "base/condition.h"
#include "sftp/protocol/multiplexer.h"
#include "sftp/protocol/window.h"

namespace tessaron::sftp {
namespace {

using namespace std::string_view_literals;

/// Takes every request and never answers.
class SilentStream final : public ByteStream {
public:
    Task<size_t> read(std::span<char>) override {
        // Stays blocked until `close`, and then the 0 tells the multiplexer's read loop that the
        // stream has ended.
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
    EXPECT_EQ(client.error().chain(), "SFTP server gave no answer within 0.005 s");
    // Returns only after someone has closed the stream, so giving up has to close it as well as
    // report the error.
    EXPECT_TRUE(block_on(stream->closed.wait()));
}

/// A server whose answers the test gives, one request at a time.
class ScriptedStream final : public ByteStream {
public:
    Task<size_t> read(std::span<char> buffer) override {
        std::string piece;
        CO_TRY(co_await state_.wait_until([&] {
            // The bytes are taken inside the predicate, so that waking and removing them are one
            // step. After `close` the piece may stay empty, and its size of 0 then ends the
            // stream.
            piece = std::exchange(incoming_, {}).substr(0, buffer.size());
            return closed_ || !piece.empty();
        }));
        std::ranges::copy(piece, buffer.begin());
        co_return piece.size();
    }
    Task<void> write(std::string_view data) override {
        state_.update([&] {
            written_ += data;
            // Nine bytes are the length (4), the type (1) and the id (4). One write may carry
            // several packets, and an incomplete one stays for the next write. A stat of "x" has
            // the length 10, so 14 bytes are erased.
            while (written_.size() >= 9) {
                const uint32_t length = be32(written_.data());
                if (written_.size() < 4 + length) break;
                ids_.push_back(be32(written_.data() + 5));
                written_.erase(0, 4 + length);
            }
        });
        co_return ok();
    }
    void close() override {
        state_.update([&] { closed_ = true; });
    }

    /// The id of the request sent as the one of that index, once it has been.
    Task<uint32_t> id_of(size_t index) {
        uint32_t id = 0;
        // The comma expression stores the id and then yields true, so that an id of 0 counts as
        // found too.
        CO_TRY(co_await state_.wait_until([&] { return ids_.size() > index && (id = ids_[index], true); }));
        co_return id;
    }
    void answer(uint32_t id) {
        // A status reply of success: type, id, code 0, and an empty message and language. That
        // makes 17 bytes after the length.
        const std::string body = std::string("\x65", 1) + u32(id) + u32(0) + u32(0) + u32(0);
        state_.update([&] { incoming_ += u32(body.size()) + body; });
    }

private:
    static uint32_t be32(const char* at) {
        // Read as unsigned, since a plain char of 0x80 or more may be negative and would spoil the
        // other bytes.
        const auto* bytes = reinterpret_cast<const uint8_t*>(at);
        return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
    }
    static std::string u32(uint32_t number) {
        return {static_cast<char>(number >> 24), static_cast<char>(number >> 16), static_cast<char>(number >> 8),
                static_cast<char>(number)};
    }

    mutable Condition state_;
    std::string written_;
    std::string incoming_;
    std::vector<uint32_t> ids_;
    bool closed_ = false;
};

TEST(Multiplexer, EachRequestHasItsOwnDeadline) {
    constexpr Duration limit = 300ms;
    const auto stream = std::make_shared<ScriptedStream>();
    const auto requests = Multiplexer::start({stream, new_strand()}, limit);
    const auto stat = [&] { return requests->send(Request(PacketType::stat, "x")); };

    block_on([&]() -> Task<void> {
        // A queue longer than the limit keeps going while the replies come in turn.
        size_t sent = 0;
        // Eight replies 100 ms apart take at least 800 ms, well past the limit of 300 ms. The last
        // requests survive only because each answer to the oldest one restarts the wait for the
        // next.
        std::vector<Pending> queue(8);
        for (Pending& pending : queue) pending = stat();
        for (; sent < queue.size(); ++sent) {
            CO_TRY(co_await sleep_for(limit / 3));
            stream->answer(CO_TRY(co_await stream->id_of(sent)));
        }
        for (const Pending& pending : queue) EXPECT_TRUE(co_await pending->take());

        // A request passed over fails in time although the others are answered, and its late reply is dropped.
        const Pending passed_over = stat();
        // `sent` is the index of the next request in sending order, so it must go up once for each
        // `stat` from here on.
        const uint32_t passed_over_id = CO_TRY(co_await stream->id_of(sent++));
        // The answers go to younger requests, which must not put off the deadline of the older
        // one.
        while (!passed_over->has_arrived()) {
            const Pending other = stat();
            stream->answer(CO_TRY(co_await stream->id_of(sent++)));
            EXPECT_TRUE(co_await other->take());
            CO_TRY(co_await sleep_for(limit / 10));
        }
        const Result<Reply> failure = co_await passed_over->take();
        EXPECT_EQ(failure.error().chain(), "SFTP server gave no answer within 0.3 s");
        EXPECT_LT(passed_over->latency(), 3 * limit);
        // The id is still remembered as abandoned. Were it not, this reply would count as one to
        // an unknown request and break the channel, failing `after`.
        stream->answer(passed_over_id);
        const Pending after = stat();
        stream->answer(CO_TRY(co_await stream->id_of(sent++)));
        EXPECT_TRUE(co_await after->take());
        EXPECT_TRUE(requests->is_open());
        co_return ok();
    }());
    // The multiplexer's job holds a reference to it, so it would live on without this.
    requests->close();
}

TEST(Packet, AttributesCutShortAnywhereAreAnError) {
    // The `sv` suffix keeps the zero bytes; as a plain C string the text would end at the first of
    // them.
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
    // Tries each proper prefix, from nothing to one byte short, so a cut inside any field must be
    // noticed.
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
            // Pieces go over the link one after another, so each starts when the one before is
            // through. At 200e3 bytes per second a piece takes 0.164 s, and its answer comes 0.04
            // s later.
            link_free = std::max(link_free, now) + piece / bytes_per_second;
            in_flight.emplace_back(now, link_free + round_trip);
        }
        // Checked right after refilling, when the pieces in flight make up the whole window.
        if (answers == 2000) return in_flight.size() * piece;
        now = in_flight.front().second;
        // Includes the time spent queueing for the link, which is how a window that is too large
        // shows itself.
        const std::chrono::duration<double> latency(now - in_flight.front().first);
        window.answered(piece, std::chrono::duration_cast<Duration>(latency));
        in_flight.pop_front();
    }
}

TEST(Window, FillsAFastLinkAndKeepsASlowOneResponsive) {
    EXPECT_EQ(settled_window(200e6, 0.04), largest_window);
    // Speed times round trip, 1.5 MB here, is what must be in flight to keep the link busy.
    EXPECT_GT(settled_window(5e6, 0.3), 5e6 * 0.3);
    // Less than one second's worth of data, so at most six pieces of 32 KiB.
    EXPECT_LT(settled_window(200e3, 0.04), 200e3);
}

}  // namespace
}  // namespace tessaron::sftp
