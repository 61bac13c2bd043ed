#include "terminal/zmodem/answers.h"

#include <algorithm>

#include "base/async.h"

namespace tessaron::zmodem {
namespace {

/// A receiver's cancellation is often lost, because it flushes its terminal as it exits. This much output without a
/// header is the shell echoing our data.
constexpr size_t chatter_limit = 4096;

}  // namespace

Result<std::optional<Header>> Answers::poll() {
    unparsed_ += TRY(tap_.take());
    std::string_view rest = unparsed_;
    const auto header = parse_header(rest);
    const size_t parsed = unparsed_.size() - rest.size();
    chatter_ = header ? 0 : chatter_ + parsed;
    gone_ = unparsed_.contains(cancel_run) || chatter_ > chatter_limit;
    unparsed_.erase(0, parsed);

    if (gone_ || (header && header->type == Frame::zabort)) return fail("ZMODEM receiver cancelled the transfer");
    if (header && header->type == Frame::zferr) return fail("ZMODEM receiver could not write the file");
    return header;
}

Task<Header> Answers::next(std::vector<Frame> types) {
    const auto answer = co_await with_timeout(limit_, wait_for(std::move(types)), "ZMODEM receiver did not answer");
    if (!answer && answer.error().code() == std::errc::timed_out) gone_ = true;
    co_return answer;
}

Task<Header> Answers::wait_for(std::vector<Frame> types) {
    for (;;) {
        const auto header = CO_TRY(poll());
        if (!header) {
            CO_TRY(co_await tap_.wait());
        } else if (std::ranges::count(types, header->type) > 0) {
            co_return *header;
        }
    }
}

}  // namespace tessaron::zmodem
