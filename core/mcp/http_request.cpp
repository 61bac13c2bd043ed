#include "mcp/http_request.h"

#include <utility>

#include "base/async.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::mcp {
namespace {

constexpr size_t longest_head = 32'767;
constexpr size_t longest_body = 8 << 20;
constexpr size_t head_read_size = 4096;
constexpr size_t body_read_size = 64 << 10;

HttpHead parse_head(std::string_view bytes) {
    const std::string text = utf8_lossy(bytes);
    const auto lines = split(text, "\r\n");
    auto request_line = split_words(lines[0]);
    request_line.resize(2);
    HttpHead head{std::string(request_line[0]), std::string(request_line[1].substr(0, request_line[1].find('?')))};
    for (const std::string_view line : std::span(lines).subspan(1)) {
        const auto field = split_once(line, ":");
        if (!field) continue;
        std::string name = ascii_lower(trim(field->first));
        if (head.headers.contains(name)) head.repeated.insert(name);
        head.headers[std::move(name)] = trim(field->second);
    }
    return head;
}

std::unexpected<HttpRefusal> refuse(int status = 0, std::string message = {}) {
    return std::unexpected(HttpRefusal{status, std::move(message)});
}

}  // namespace

std::string_view HttpHead::header(std::string_view name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string_view() : found->second;
}

Async<HttpRead<HttpHead>> HttpRequestReader::read_head() {
    deadline_ = std::chrono::steady_clock::now() + limits_.head;
    while (buffer_.size() <= longest_head) {
        const size_t searched = buffer_.size() - std::min<size_t>(buffer_.size(), 3);
        if (!(co_await fill(head_read_size, limits_.head)).value_or(false)) co_return refuse();
        if (const size_t end = buffer_.find("\r\n\r\n", searched); end != std::string::npos) {
            consumed_ = end + 4;
            co_return parse_head(std::string_view(buffer_).substr(0, end));
        }
    }
    co_return refuse(431, "headers too large");
}

Async<HttpRead<std::string>> HttpRequestReader::read_body(const HttpHead& head, bool keep) {
    deadline_ = std::chrono::steady_clock::now() + limits_.whole_body;
    std::string body;
    if (ascii_lower(head.header("transfer-encoding")).contains("chunked")) {
        const auto read = co_await read_chunks(keep ? &body : nullptr);
        if (!read) co_return refuse(400, "invalid chunked request body: " + read.error().chain());
        co_return body;
    }
    const uint64_t length = parse_number<uint64_t>(head.header("content-length")).value_or(0);
    if (length > longest_body) co_return refuse(413, "payload exceeds 8 MiB");
    // A body that ends early is passed on as it is.
    if (!co_await take(length, keep ? &body : nullptr)) co_return refuse();
    co_return body;
}

Task<bool> HttpRequestReader::fill(size_t most, Duration limit) {
    buffer_.erase(0, std::exchange(consumed_, 0));
    const size_t held = buffer_.size();
    buffer_.resize(held + most);
    const Duration left = std::max(Duration::zero(), deadline_ - std::chrono::steady_clock::now());
    const auto size = co_await with_timeout(std::min(limit, left), stream_.read(std::span(buffer_).subspan(held)),
                                            "chunked body read timeout");
    buffer_.resize(held + size.value_or(0));
    if (!size) co_return fail(size.error());
    co_return *size > 0;
}

Task<bool> HttpRequestReader::take(uint64_t size, std::string* body) {
    while (true) {
        const std::string_view piece = unread().substr(0, size);
        if (body) *body += piece;
        consumed_ += piece.size();
        size -= piece.size();
        if (size == 0) co_return true;
        const bool more = CO_TRY(co_await fill(body_read_size, limits_.body));
        if (!more) co_return false;
    }
}

Task<uint64_t> HttpRequestReader::read_chunk_size() {
    size_t searched = 0;
    while (unread().find("\r\n", searched) == std::string_view::npos) {
        if (unread().size() > longest_body + body_read_size) co_return fail("chunked payload exceeds 8 MiB");
        searched = unread().size() - std::min<size_t>(unread().size(), 1);
        const bool more = CO_TRY(co_await fill(body_read_size, limits_.body));
        if (!more) co_return fail("unexpected EOF in chunked body");
    }
    const std::string_view line = unread().substr(0, unread().find("\r\n", searched));
    consumed_ += line.size() + 2;
    const std::string_view digits = trim(line.substr(0, line.find(';')));
    const auto size = parse_number<uint64_t>(digits, 16);
    if (!size) co_return fail("invalid chunk size '{}'", first_bytes(digits, 256));
    co_return *size;
}

Task<void> HttpRequestReader::read_chunks(std::string* body) {
    for (uint64_t room = longest_body;;) {
        const uint64_t size = CO_TRY(co_await read_chunk_size());
        if (size == 0) co_return ok();
        if (size > room) co_return fail("chunked payload exceeds 8 MiB");
        room -= size;
        const bool whole = CO_TRY(co_await take(size, body));
        // The two bytes after the data are skipped, whatever they are.
        const bool ended = CO_TRY(co_await take(2, nullptr));
        if (!whole || !ended) co_return fail("unexpected EOF inside chunk data");
    }
}

}  // namespace tessaron::mcp
