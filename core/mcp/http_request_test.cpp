#include "mcp/http_request.h"

#include <gmock/gmock.h>

#include "base/async.h"

namespace tessaron::mcp {
namespace {

/// Gives its text a byte at a time, and then ends or stalls.
class Trickle final : public ByteStream {
public:
    Trickle(std::string_view text, bool stalls) : text_(text), stalls_(stalls) {}

    Task<size_t> read(std::span<char> buffer) override {
        if (text_.empty() && stalls_) CO_TRY(co_await sleep_for(1h));
        const size_t size = text_.copy(buffer.data(), 1);
        text_.remove_prefix(size);
        co_return size;
    }
    Task<void> write(std::string_view) override { co_return ok(); }
    void close() override {}

private:
    std::string_view text_;
    const bool stalls_;
};

/// The body, or else the status and the message of the refusal.
Task<std::string> read_request(std::string text, bool stalls) {
    Trickle stream(text, stalls);
    HttpRequestReader reader(stream, stalls ? HttpTimeLimits{1ms, 1ms} : HttpTimeLimits());
    const auto head = co_await reader.read_head();
    if (!head) co_return fmt::to_string(head.error().status);
    const auto body = co_await reader.read_body(*head, true);
    co_return body ? *body : fmt::format("{}{}", body.error().status, body.error().message);
}

const std::string chunked = "POST /mcp\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n";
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
    EXPECT_EQ(*block_on(read_request(chunked + "5\r\na", true)), refused + "chunked body read timeout");
}

}  // namespace
}  // namespace tessaron::mcp
