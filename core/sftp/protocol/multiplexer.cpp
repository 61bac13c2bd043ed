/*
 * Lets many requests share one SFTP stream and matches the replies to them by id. `send` registers
 * a request in `open_` and queues its packet; one loop writes the queue, a second delivers replies
 * and a third fails requests that wait too long. The three run as one job, and when it ends,
 * `break_off` fails whatever is still open. Shared bookkeeping is changed under `condition_`,
 * whose updates also wake the waiting loops.
 */
#include "sftp/protocol/multiplexer.h"

#include "base/async.h"
#include "sftp/protocol/error.h"

namespace tessaron::sftp {
namespace {

constexpr size_t read_size = 256 * 1024;
/// Small requests that wait together travel together, up to this size.
constexpr size_t gather_size = 32 * 1024;

// Needs a packet in the queue. The first is taken whatever its size, so one above the limit
// travels alone. Of three packets of 14 KiB, two go together and the third waits for the next
// batch.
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
    // Moves the reply out, so it can be taken only once.
    co_return *std::move(reply_);
}

void PendingReply::settle(Result<Reply> reply) {
    reply_.emplace(std::move(reply));
    latency_ = since_request_.elapsed();
    // Comes last, since whoever it wakes reads the reply and the latency at once.
    arrived_.set();
}

std::shared_ptr<Multiplexer> Multiplexer::start(Link link, Duration answer_limit) {
    auto multiplexer = std::make_shared<Multiplexer>(std::move(link));
    // The job's lambda holds a reference, which keeps the multiplexer alive until `run` has ended.
    Job::start(multiplexer->strand(), [multiplexer, answer_limit] { return multiplexer->run(answer_limit); });
    return multiplexer;
}

Pending Multiplexer::greet() {
    // The version stands where the id would, in INIT and VERSION alike, and the ids start from it.
    return send(Request(PacketType::init));
}

Pending Multiplexer::send(Request request) {
    auto pending = std::make_shared<PendingReply>();
    condition_.update([&] {
        // Once the channel has failed, nothing may enter `open_`, as no loop would be left to
        // settle it.
        if (failure_) return pending->settle(fail(*failure_));
        const uint32_t id = next_id_++;
        const uint64_t serial = next_serial_++;
        // An id that wrapped around onto a request given up on must not take that one's late reply.
        abandoned_.erase(id);
        open_.emplace(id, Open{pending, serial, Clock::now(), request.type() == PacketType::open});
        // The serial tells apart two requests that had the same id, before and after the 32-bit
        // counter wrapped around.
        order_.emplace_back(serial, id);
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

Async<> Multiplexer::run(Duration answer_limit) {
    const Result<void> end = co_await race(race(read_replies(), write_requests()), expire_unanswered(answer_limit));
    // An orderly end of the stream closes with the usual words, while an error becomes the reason
    // given to the requests still open.
    end ? close() : break_off(end.error().chain());
}

Task<void> Multiplexer::read_replies() {
    const auto buffer = std::make_unique_for_overwrite<char[]>(read_size);
    PacketSplitter splitter;
    while (true) {
        const size_t size = CO_TRY(co_await stream_->read({buffer.get(), read_size}));
        if (size == 0) co_return ok();
        last_read_ = Clock::now();
        // One read may bring several packets or a part of one. The splitter outlives the reads, so
        // that it can join the parts.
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
        // An empty batch means that the channel has failed, as `break_off` clears the queue.
        if (batch.empty()) co_return ok();
        CO_TRY(co_await stream_->write(batch));
    }
}

Task<void> Multiplexer::expire_unanswered(Duration limit) {
    const std::string no_answer =
        fmt::format("SFTP server gave no answer within {:g} s", std::chrono::duration<double>(limit).count());
    while (true) {
        CO_TRY(co_await condition_.wait_until([this] { return !open_.empty(); }));
        // Dropping answered requests from the front of the order changes nothing that a waiter looks at.
        const std::optional<Clock::time_point> deadline = condition_.read([&]() -> std::optional<Clock::time_point> {
            const auto* first = oldest_open();
            if (!first) return std::nullopt;
            // The wait counts from the later of sending and the last answer to an older request.
            // With a limit of 300 ms, a request sent at 0 whose predecessor was answered at 250 ms
            // expires at 550 ms.
            return std::max(open_.at(first->second).sent, older_answered_) + limit;
        });
        if (!deadline) continue;
        if (const Clock::time_point now = Clock::now(); now < *deadline) {
            CO_TRY(co_await sleep_for(std::chrono::duration_cast<Duration>(*deadline - now)));
            continue;
        }
        enum { answered, given_up, silent, stuck, too_many };
        const auto outcome = condition_.update([&] {
            const auto* first = oldest_open();
            if (!first) return answered;
            const Open& open = open_.at(first->second);
            // Checked again under the condition, since a reply may have come in after the deadline
            // was read.
            if (std::max(open.sent, older_answered_) + limit > Clock::now()) return answered;
            // Nothing has come in since it went out, so the stream may be gone as well.
            const bool heard_nothing = last_read_ <= open.sent;
            const bool was_open = open.is_open;
            // Copied before `pop_front`, which leaves `first` dangling.
            const uint32_t id = first->second;
            order_.pop_front();
            const Pending pending = open_.extract(id).mapped().pending;
            pending->unanswered_ = true;
            // This request fails with a plain failure, not `connection_lost`, so it does not count
            // as transient like those that `break_off` fails.
            pending->settle(fail(status_error(Status::failure, no_answer)));
            abandoned_.insert(id);
            if (heard_nothing) return silent;
            if (was_open) return stuck;
            // Late replies take their ids out of the set again, so only requests still unanswered
            // count towards the limit.
            return abandoned_.size() > most_abandoned ? too_many : given_up;
        });
        // The others then fail as on a lost stream, to be tried again on a fresh one.
        if (outcome == silent) co_return fail("SFTP request timed out");
        if (outcome == stuck) co_return fail("SFTP server is held in the open of a file");
        if (outcome == too_many) co_return fail("SFTP server leaves requests unanswered");
    }
}

// Answered requests stay in `order_` until they reach its front and are dropped here. Call it only
// under `condition_`; the result is good until `order_` changes.
const std::pair<uint64_t, uint32_t>* Multiplexer::oldest_open() {
    while (!order_.empty()) {
        const auto found = open_.find(order_.front().second);
        if (found != open_.end() && found->second.serial == order_.front().first) return &order_.front();
        order_.pop_front();
    }
    return nullptr;
}

Result<void> Multiplexer::deliver(Reply reply) {
    // In a VERSION reply the number in the id's place is the server's version. The right one is
    // also the id of the INIT request, so the lookup below finds it.
    if (reply.type() == PacketType::version && reply.id() != protocol_version) {
        return fail("unsupported SFTP version {}", reply.id());
    }
    enum { known, dropped, unknown };
    Pending pending;
    const auto outcome = condition_.update([&] {
        auto entry = open_.extract(reply.id());
        if (!entry) return abandoned_.erase(reply.id()) ? dropped : unknown;
        pending = std::move(entry.mapped().pending);
        const auto* first = oldest_open();
        // The answered request was the oldest, so the next one's wait starts anew. With serials 5,
        // 6 and 7 open, an answer to 5 does this, while one to 6 leaves the deadline of 5 alone.
        if (!first || first->first > entry.mapped().serial) older_answered_ = Clock::now();
        return known;
    });
    if (outcome == unknown) return fail("SFTP reply to an unknown request");
    // Empty for a late reply to an abandoned request, which is dropped here without an error.
    if (pending) pending->settle(std::move(reply));
    return ok();
}

void Multiplexer::break_off(std::string_view reason) {
    condition_.update([&] {
        // The first reason stands; a later call only closes the stream again.
        if (failure_) return;
        failure_ = status_error(Status::connection_lost, reason);
        for (const auto& [id, open] : std::exchange(open_, {})) open.pending->settle(fail(*failure_));
        outgoing_.clear();
        order_.clear();
        abandoned_.clear();
    });
    stream_->close();
}

}  // namespace tessaron::sftp
