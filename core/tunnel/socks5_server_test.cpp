#include "tunnel/socks5_server.h"

#include <gtest/gtest.h>

#include "base/async.h"
#include "base/base64.h"

namespace tessaron {
namespace {

using namespace std::literals;

/// Sends its bytes one at a time.
struct SlowClient final : ByteStream {
    std::string unread;
    std::string heard;

    Task<size_t> read(std::span<char> buffer) override {
        const size_t count = unread.copy(buffer.data(), 1);
        unread.erase(0, count);
        co_return count;
    }
    Task<void> write(std::string_view data) override {
        heard += data;
        co_return ok();
    }
    void close() override {}
};

TEST(Socks5Server, GivesTheTargetOrTheRightRefusal) {
    const std::string request = "\5\2\2\0\5\1\0"s;
    const auto refusal = [](std::string_view code) { return fmt::format("050005{}0001000000000000", code); };
    const struct {
        std::string sent, outcome, heard;
    } cases[] = {
        {request + "\1\x7F\0\0\1\x1F\x90GET"s, "127.0.0.1 8080 GET", "0500"},
        {request + "\4" + std::string(15, '\0') + "\1\0\x16"s, "::1 22 ", "0500"},
        {request + "\3\3x.y\1\xBB", "x.y 443 ", "0500"},
        {"\4\1\0P"s, "invalid SOCKS version 4", ""},
        {"\5\0"s, "SOCKS5 client offered zero auth methods", "05ff"},
        {"\5\1\2", "SOCKS5 client does not support No-Auth (0x00)", "05ff"},
        {"\5\1\0\4\1\0\1"s, "invalid SOCKS5 request version 4", "0500"},
        {"\5\1\0\5\2\0\1"s, "unsupported SOCKS5 command 2", refusal("07")},
        {request + "\2", "unsupported SOCKS5 ATYP 2", refusal("08")},
        {request + "\3\0"s, "empty SOCKS5 domain", refusal("04")},
        {request + "\3\3x y", "invalid SOCKS5 domain 'x y'", refusal("04")},
        {request + "\3\1\xFF", "non-UTF8 SOCKS5 domain", "0500"},
        {request + "\3\1x\0\0"s, "SOCKS5 target port cannot be 0", refusal("04")},
        {request + "\3\5xy", "unexpected end of stream", "0500"},
    };
    for (const auto& [sent, outcome, heard] : cases) {
        SlowClient client;
        client.unread = sent;
        const auto target = block_on(socks5_accept_handshake(client));
        EXPECT_EQ(target ? fmt::format("{} {} {}", target->host, target->port, client.unread) : target.error().chain(),
                  outcome);
        EXPECT_EQ(hex_encode(client.heard), heard) << outcome;
    }
}

}  // namespace
}  // namespace tessaron
