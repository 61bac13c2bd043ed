#pragma once

#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/byte_stream.h"
#include "base/clock.h"
#include "base/condition.h"
#include "sftp/protocol/packet.h"

namespace tessaron::sftp {

/// A stream with an SFTP server at its other end, and the strand from which it is quickest to use.
struct Link {
    std::shared_ptr<ByteStream> stream;
    Strand strand;
};

/// The reply to one request, which may not have come yet. Dropping it is allowed and discards the reply.
class PendingReply {
public:
    bool has_arrived() const { return arrived_.is_set(); }

    /// The reply, once. A cancelled wait may be repeated.
    Task<Reply> take();

    /// From the request to the arrival of its reply.
    Duration latency() const { return latency_; }

    /// Whether it was given up on for want of an answer, rather than answered or ended with the stream.
    bool went_unanswered() const { return unanswered_; }

private:
    friend class Multiplexer;
    void settle(Result<Reply> reply);

    const Stopwatch since_request_;
    Event arrived_;
    std::optional<Result<Reply>> reply_;
    Duration latency_{};
    bool unanswered_ = false;
};

using Pending = std::shared_ptr<PendingReply>;

/// Carries any number of requests at once over one stream and matches the replies to them by id. Usable from any
/// thread. When the stream breaks or talks nonsense, every open and later request fails with
/// `Status::connection_lost`.
///
/// A request fails on its own when, for `answer_limit`, neither it nor any request sent before it got a reply, so a
/// long queue on a slow link keeps going while a request that the server passes over does not wait for ever. A reply
/// that comes after that is dropped. When nothing at all came in meanwhile, or the request was an OPEN, the stream
/// counts as lost as well: the others fail as on a broken stream, to be tried again on a fresh one.
class Multiplexer {
public:
    /// Runs until `close`.
    static std::shared_ptr<Multiplexer> start(Link link, Duration answer_limit);

    /// Sends INIT, which must come first.
    Pending greet();

    /// Queues the request without waiting: the caller bounds how many it has open. Requests go out in order.
    Pending send(Request request);

    void close();
    bool is_open() const;
    const Strand& strand() const { return strand_; }

    explicit Multiplexer(Link link) : stream_(std::move(link.stream)), strand_(std::move(link.strand)) {}

private:
    using Clock = std::chrono::steady_clock;

    struct Open {
        Pending pending;
        uint64_t serial;  ///< Counts requests in the order sent, unlike the id, which wraps.
        Clock::time_point sent;
        bool is_open;  ///< OPEN, which a server may wait in for good, as on a named pipe, answering nothing else.
    };

    Async<> run(Duration answer_limit);
    Task<void> read_replies();
    Task<void> write_requests();
    Task<void> expire_unanswered(Duration limit);
    Result<void> deliver(Reply reply);
    /// The oldest open request, after dropping answered ones from the front of `order_`.
    const std::pair<uint64_t, uint32_t>* oldest_open();
    void break_off(std::string_view reason);

    static constexpr uint32_t protocol_version = 3;
    /// Requests given up on whose replies may still come. More means the server is not answering at all.
    static constexpr size_t most_abandoned = 4096;

    const std::shared_ptr<ByteStream> stream_;
    const Strand strand_;
    Clock::time_point last_read_ = Clock::now();  ///< Used on the strand only.

    Condition condition_;
    uint32_t next_id_ = protocol_version;
    uint64_t next_serial_ = 0;
    std::deque<std::string> outgoing_;
    std::unordered_map<uint32_t, Open> open_;
    std::deque<std::pair<uint64_t, uint32_t>> order_;  ///< (serial, id) as sent; answered ones drop out lazily.
    Clock::time_point older_answered_;                 ///< When a request older than all open ones last got its reply.
    std::unordered_set<uint32_t> abandoned_;
    std::optional<CoreError> failure_;
};

}  // namespace tessaron::sftp
