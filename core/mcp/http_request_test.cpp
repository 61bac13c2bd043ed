/*
 * Tests HttpRequestReader, and the parser through it, on a stream in memory that yields at most
 * one byte a read, so that line ends and chunk sizes arrive split. Most cases boil the outcome
 * down to one string, either the body or the refusal, and compare that.
 */
#include "mcp/http_request.h"

#include <gmock/gmock.h>

#include "base/async.h"

namespace tessaron::mcp {
namespace {

/// Gives its text a byte at a time, each after `pause`, and then ends or stalls.
class Trickle final : public ByteStream {
public:
    Trickle(std::string_view text, bool stalls, Duration pause = {}) : text_(text), stalls_(stalls), pause_(pause) {}

    Task<size_t> read(std::span<char> buffer) override {
        // An hour outlasts the limits of the stalling tests, so the reader's timeout ends the
        // wait.
        if (text_.empty() && stalls_) CO_TRY(co_await sleep_for(1h));
        if (pause_ > Duration::zero()) CO_TRY(co_await sleep_for(pause_));
        // Once the text is used up this copies 0 bytes, which the reader takes as the end of the
        // stream.
        const size_t size = text_.copy(buffer.data(), 1);
        text_.remove_prefix(size);
        co_return size;
    }
    Task<void> write(std::string_view) override { co_return ok(); }
    void close() override {}

private:
    std::string_view text_;
    const bool stalls_;
    const Duration pause_;
};

/// The body, or else the status and the message of the refusal.
Task<std::string> read_request(std::string text, bool stalls) {
    Trickle stream(text, stalls);
    // The short limits cover the head and a single body read; the whole body keeps its default, so
    // a stalled body trips the limit of one read.
    HttpRequestReader reader(stream, stalls ? HttpTimeLimits{1ms, 1ms} : HttpTimeLimits());
    const auto head = co_await reader.read_head();
    if (!head) co_return fmt::to_string(head.error().status);
    const auto body = co_await reader.read_body(*head, true);
    co_return body ? *body : fmt::format("{}{}", body.error().status, body.error().message);
}

const std::string chunked = "POST /mcp\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n";
// The line without a colon is skipped and the last length holds, its name trimmed and lower-cased,
// so 3 bytes of body are read.
const std::string counted = "POST /mcp\r\nno colon\r\ncontent-length: 9\r\n CONTENT-LENGTH : +3 \r\n\r\n";
const std::string refused = "400invalid chunked request body: ";

TEST(HttpRequest, ReadsBodiesHoweverTheyArrive) {
    const std::pair<std::string, std::string> cases[] = {
        {counted + "abcdef", "abc"},
        {counted + "a", "a"},
        {"POST /mcp\r\nContent-Length: many\r\n\r\nabc", ""},
        {"POST /mcp\n\n", "0"},
        {chunked + "2;x=y\r\nab\r\n +A \r\n0123456789??0\r\n", "ab0123456789"},
        {chunked + "-1\r\n", refused + "invalid chunk size '-1'"},
        {chunked + "1\r\na\r\n800000\r\n", refused + "chunked payload exceeds 8 MiB"},
        {chunked + "FFFFFFFFFFFFFFFF\r\n", refused + "chunked payload exceeds 8 MiB"},
        {chunked + "1", refused + "unexpected EOF in chunked body"},
        {chunked + "1\r\na\r", refused + "unexpected EOF inside chunk data"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(*block_on(read_request(text, false)), expected) << text;
}

TEST(HttpRequest, GivesUpOnAStalledPeer) {
    EXPECT_EQ(*block_on(read_request("POST /m", true)), "0");
    EXPECT_EQ(*block_on(read_request(counted + "a", true)), "0");
    // Unlike the counted body above, a stalled chunked one is answered, and the timeout's text
    // reaches the message.
    EXPECT_EQ(*block_on(read_request(chunked + "5\r\na", true)), refused + "chunked body read timeout");
}

TEST(HttpRequest, GivesUpOnAPeerThatSendsAByteNowAndThen) {
    // Each byte comes well within the time that one read may take, and the request as a whole still runs out of time.
    const auto read = [](std::string text, HttpTimeLimits limits) -> Task<std::string> {
        Trickle stream(text, false, 5ms);
        HttpRequestReader reader(stream, limits);
        const auto head = co_await reader.read_head();
        if (!head) co_return fmt::format("head {}", head.error().status);
        const auto body = co_await reader.read_body(*head, true);
        co_return body ? *body : fmt::format("body {}", body.error().status);
    };
    // The head is 34 bytes, at least 170 ms at 5 ms each, which overruns 100 ms; the 200 bytes of
    // body need at least 1 s and overrun 200 ms.
    const std::string head = "POST /mcp\r\nContent-Length: 200\r\n\r\n";
    const std::string body(200, 'x');
    EXPECT_EQ(*block_on(read(head + body, {.head = 100ms, .body = 1s, .whole_body = 10s})), "head 0");
    EXPECT_EQ(*block_on(read(head + body, {.head = 10s, .body = 1s, .whole_body = 200ms})), "body 0");
    EXPECT_EQ(*block_on(read(head + body, {.head = 10s, .body = 1s, .whole_body = 10s})), body);
}

}  // namespace
}  // namespace tessaron::mcp
