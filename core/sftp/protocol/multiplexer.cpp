#include "sftp/protocol/multiplexer.h"

#include "base/async.h"
#include "sftp/protocol/error.h"

namespace tessaron::sftp {
namespace {

constexpr size_t read_size = 256 * 1024;
/// Small requests that wait together travel together, up to this size.
constexpr size_t gather_size = 32 * 1024;

std::string take_batch(std::deque<std::string>& packets) {
    std::string batch = std::move(packets.front());
    packets.pop_front();
    for (; !packets.empty() && batch.size() + packets.front().size() <= gather_size; packets.pop_front()) {
        batch += packets.front();
    }
    return batch;
}

}  // namespace

Task<Reply> PendingReply::take() {
    CO_TRY(co_await arrived_.wait());
    co_return *std::move(reply_);
}

void PendingReply::settle(Result<Reply> reply) {
    reply_.emplace(std::move(reply));
    latency_ = since_request_.elapsed();
    arrived_.set();
}

std::shared_ptr<Multiplexer> Multiplexer::start(Link link, Duration silence_limit) {
    auto multiplexer = std::make_shared<Multiplexer>(std::move(link));
    Job::start(multiplexer->strand(), [multiplexer, silence_limit] { return multiplexer->run(silence_limit); });
    return multiplexer;
}

Pending Multiplexer::greet() {
    // The version stands where the id would, in INIT and VERSION alike, and the ids start from it.
    return send(Request(PacketType::init));
}

Pending Multiplexer::send(Request request) {
    auto pending = std::make_shared<PendingReply>();
    condition_.update([&] {
        if (failure_) return pending->settle(fail(*failure_));
        const uint32_t id = next_id_++;
        open_.emplace(id, pending);
        outgoing_.push_back(std::move(request).finish(id));
    });
    return pending;
}

void Multiplexer::close() {
    break_off("SFTP channel closed");
}

bool Multiplexer::is_open() const {
    return condition_.read([this] { return !failure_; });
}

Async<> Multiplexer::run(Duration silence_limit) {
    const Result<void> end = co_await race(race(read_replies(), write_requests()), watch_for_silence(silence_limit));
    end ? close() : break_off(end.error().chain());
}

Task<void> Multiplexer::read_replies() {
    const auto buffer = std::make_unique_for_overwrite<char[]>(read_size);
    PacketSplitter splitter;
    while (true) {
        const size_t size = CO_TRY(co_await stream_->read({buffer.get(), read_size}));
        if (size == 0) co_return ok();
        ++movements_;
        for (std::string_view input(buffer.get(), size); !input.empty();) {
            std::optional<Reply> reply = CO_TRY(splitter.next(input));
            if (reply) CO_TRY(deliver(*std::move(reply)));
        }
    }
}

Task<void> Multiplexer::write_requests() {
    while (true) {
        std::string batch;
        CO_TRY(co_await condition_.wait_until([&] {
            if (!outgoing_.empty()) batch = take_batch(outgoing_);
            return failure_ || !batch.empty();
        }));
        if (batch.empty()) co_return ok();
        CO_TRY(co_await stream_->write(batch));
        ++movements_;
    }
}

Task<void> Multiplexer::watch_for_silence(Duration limit) {
    while (true) {
        CO_TRY(co_await condition_.wait_until([this] { return !open_.empty(); }));
        const uint64_t before = movements_;
        CO_TRY(co_await sleep_for(limit));
        if (movements_ == before) co_return fail("SFTP request timed out");
    }
}

Result<void> Multiplexer::deliver(Reply reply) {
    if (reply.type() == PacketType::version && reply.id() != protocol_version) {
        return fail("unsupported SFTP version {}", reply.id());
    }
    const auto entry = condition_.update([&] { return open_.extract(reply.id()); });
    if (!entry) return fail("SFTP reply to an unknown request");
    entry.mapped()->settle(std::move(reply));
    return ok();
}

void Multiplexer::break_off(std::string_view reason) {
    condition_.update([&] {
        if (failure_) return;
        failure_ = status_error(Status::connection_lost, reason);
        for (const auto& [id, pending] : std::exchange(open_, {})) pending->settle(fail(*failure_));
        outgoing_.clear();
    });
    stream_->close();
}

}  // namespace tessaron::sftp
