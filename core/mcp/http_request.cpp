/*
 * Turns the bytes of one connection into a request head and a body. HttpRequestReader waits on the
 * stream under a deadline and passes what it reads to HttpRequestParser, which keeps the unread
 * bytes in one buffer and remembers in `part_` how to take the next ones. The order is head,
 * start_body, then body, with more bytes supplied through room and filled whenever a step returns
 * nothing yet.
 */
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
    // Makes both words exist even when the line has fewer, so a missing method or path reads as
    // empty; the HTTP version, if given, is dropped.
    request_line.resize(2);
    HttpHead head{std::string(request_line[0]), std::string(request_line[1].substr(0, request_line[1].find('?')))};
    for (const std::string_view line : std::span(lines).subspan(1)) {
        const auto field = split_once(line, ":");
        if (!field) continue;
        std::string name = ascii_lower(trim(field->first));
        // Has to come before the assignment, which would make each name look repeated. The later
        // value then replaces the earlier one: lengths 9 and +3 leave "+3".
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

// Drops the consumed bytes first, so the buffer holds only what is unread plus space for one read.
// Until `filled` cuts that space to the bytes that came, unread() would count blank bytes as
// input, so the two calls belong together.
std::span<char> HttpRequestParser::room() {
    buffer_.erase(0, std::exchange(consumed_, 0));
    searched_ = std::min(searched_, buffer_.size());
    held_ = buffer_.size();
    buffer_.resize(held_ + (part_ == Part::head ? head_read_size : body_read_size));
    return std::span(buffer_).subspan(held_);
}

void HttpRequestParser::filled(size_t size) {
    buffer_.resize(held_ + size);
}

void HttpRequestParser::feed(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::span<char> space = room();
        const size_t size = bytes.copy(space.data(), space.size());
        filled(size);
        bytes.remove_prefix(size);
    }
}

std::optional<HttpRead<HttpHead>> HttpRequestParser::head() {
    if (const size_t end = unread().find("\r\n\r\n", searched_); end != std::string_view::npos) {
        HttpHead head = parse_head(unread().substr(0, end));
        // Skips the blank line too. Bytes after it may already belong to the body and stay unread
        // for it.
        consumed_ += end + 4;
        searched_ = 0;
        return head;
    }
    // The last three bytes are searched again, since the four-byte end may be split between reads:
    // with 100 bytes held, the next search starts at 97.
    searched_ = unread().size() - std::min<size_t>(unread().size(), 3);
    // Reached only while the end is missing, so this bounds how far the buffer grows in waiting
    // for it.
    if (unread().size() > longest_head) return refuse(431, "headers too large");
    return std::nullopt;
}

std::optional<HttpRefusal> HttpRequestParser::start_body(const HttpHead& head, bool keep) {
    keep_ = keep;
    // Chunked framing wins over any Content-Length. The word may stand anywhere in the value, as
    // in "gzip, Chunked"; only the chunks are undone, and the gzip data is passed on as it is.
    if (ascii_lower(head.header("transfer-encoding")).contains("chunked")) {
        part_ = Part::chunk_size;
        space_ = longest_body;
        return std::nullopt;
    }
    // A length that is absent or not a number counts as 0, which gives an empty body.
    left_ = parse_number<uint64_t>(head.header("content-length")).value_or(0);
    if (left_ > longest_body) return HttpRefusal{413, "payload exceeds 8 MiB"};
    part_ = Part::counted;
    return std::nullopt;
}

void HttpRequestParser::take() {
    // Takes what is there if that is less than `left_`; what remains in `left_` tells the caller
    // to wait for more.
    const std::string_view piece = unread().substr(0, left_);
    if (keep_ && (part_ == Part::counted || part_ == Part::chunk_data)) body_ += piece;
    consumed_ += piece.size();
    left_ -= piece.size();
}

std::optional<HttpRead<std::string>> HttpRequestParser::body() {
    const auto refused = [](std::string_view why) {
        return refuse(400, fmt::format("invalid chunked request body: {}", why));
    };
    // Goes from part to part until the held bytes run out or the body ends, so one call may take
    // many small chunks.
    while (true) {
        switch (part_) {
            case Part::head:
            case Part::done: return refuse(500, "no request body is being read");
            case Part::counted:
                take();
                if (left_ > 0) return std::nullopt;
                part_ = Part::done;
                return std::move(body_);
            case Part::chunk_size: {
                const size_t end = unread().find("\r\n", searched_);
                if (end == std::string_view::npos) {
                    if (unread().size() > longest_body + body_read_size)
                        return refused("chunked payload exceeds 8 MiB");
                    // A "\r" at the very end may be the first half of the line's end, so one byte
                    // is searched again.
                    searched_ = unread().size() - std::min<size_t>(unread().size(), 1);
                    return std::nullopt;
                }
                const std::string_view line = unread().substr(0, end);
                // Drops a chunk extension: "2;x=y" leaves "2".
                const std::string_view digits = trim(line.substr(0, line.find(';')));
                const auto size = parse_number<uint64_t>(digits, 16);
                if (!size) return refused(fmt::format("invalid chunk size '{}'", first_bytes(digits, 256)));
                consumed_ += end + 2;
                searched_ = 0;
                // The body ends here, without waiting for trailer lines or the final blank line.
                if (*size == 0) {
                    part_ = Part::done;
                    return std::move(body_);
                }
                // Compared before subtracting, so `space_` cannot wrap below zero. After a chunk
                // of 1 byte 8388607 are left, and a chunk of hex 800000, which is 8388608, is
                // refused.
                if (*size > space_) return refused("chunked payload exceeds 8 MiB");
                space_ -= *size;
                left_ = *size;
                part_ = Part::chunk_data;
                break;
            }
            case Part::chunk_data:
                take();
                if (left_ > 0) return std::nullopt;
                // The two bytes after the data are skipped, whatever they are.
                left_ = 2;
                part_ = Part::chunk_end;
                break;
            case Part::chunk_end:
                take();
                if (left_ > 0) return std::nullopt;
                part_ = Part::chunk_size;
                break;
        }
    }
}

// A chunked body is complete only with its zero-size chunk, so here it is refused even if the data
// so far came whole.
HttpRead<std::string> HttpRequestParser::body_at_end() const {
    constexpr std::string_view refused = "invalid chunked request body: ";
    switch (part_) {
        case Part::counted: return body_;
        case Part::chunk_size: return refuse(400, fmt::format("{}unexpected EOF in chunked body", refused));
        case Part::chunk_data:
        case Part::chunk_end: return refuse(400, fmt::format("{}unexpected EOF inside chunk data", refused));
        case Part::head:
        case Part::done: break;
    }
    return refuse();
}

HttpRefusal HttpRequestParser::body_read_failed(const CoreError& error) const {
    // Only a chunked body that breaks off gets a 400; otherwise the status stays 0 and no reply is
    // due.
    if (part_ == Part::counted || part_ == Part::head || part_ == Part::done) return {};
    return {400, fmt::format("invalid chunked request body: {}", error.chain())};
}

HttpRead<std::pair<HttpHead, std::string>> parse_http_request(std::string_view bytes) {
    HttpRequestParser parser;
    parser.feed(bytes);
    auto head = parser.head();
    // The outer test asks whether the head came whole, the next whether it was refused. The text
    // is all there is, so an unfinished head counts as a peer that has gone.
    if (!head) return refuse();
    if (!*head) return std::unexpected(head->error());
    if (auto refused = parser.start_body(**head, true)) return std::unexpected(*refused);
    auto body = parser.body();
    if (!body) body = parser.body_at_end();
    if (!*body) return std::unexpected(body->error());
    return std::pair(**std::move(head), **std::move(body));
}

Async<HttpRead<HttpHead>> HttpRequestReader::read_head() {
    // Set once for the whole head, so further bytes do not extend it.
    deadline_ = std::chrono::steady_clock::now() + limits_.head;
    while (true) {
        if (auto head = parser_.head()) co_return *std::move(head);
        if (!(co_await fill(limits_.head)).value_or(false)) co_return refuse();
    }
}

Async<HttpRead<std::string>> HttpRequestReader::read_body(const HttpHead& head, bool keep) {
    deadline_ = std::chrono::steady_clock::now() + limits_.whole_body;
    if (auto refused = parser_.start_body(head, keep)) co_return std::unexpected(*refused);
    while (true) {
        // The parser is asked before the stream, because the read that ended the head may have
        // brought the whole body, and waiting for more would then stall.
        if (auto body = parser_.body()) co_return *std::move(body);
        const auto more = co_await fill(limits_.body);
        if (!more) co_return std::unexpected(parser_.body_read_failed(more.error()));
        if (!*more) co_return parser_.body_at_end();
    }
}

Task<bool> HttpRequestReader::fill(Duration limit) {
    const std::span<char> room = parser_.room();
    // Zero once the deadline has passed. With the default limits, a body read that starts after 45
    // s gets 15 s, not 30.
    const Duration left = std::max(Duration::zero(), deadline_ - std::chrono::steady_clock::now());
    const auto size = co_await with_timeout(std::min(limit, left), stream_.read(room), "chunked body read timeout");
    // Runs after a failed read as well, with 0, to take back the space that room() added.
    parser_.filled(size.value_or(0));
    if (!size) co_return fail(size.error());
    co_return *size > 0;
}

}  // namespace tessaron::mcp
