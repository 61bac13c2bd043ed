#pragma once

#include <deque>
#include <memory>
#include <unordered_map>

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

private:
    friend class Multiplexer;
    void settle(Result<Reply> reply);

    const Stopwatch since_request_;
    Event arrived_;
    std::optional<Result<Reply>> reply_;
    Duration latency_{};
};

using Pending = std::shared_ptr<PendingReply>;

/// Carries any number of requests at once over one stream and matches the replies to them by id. Usable from any
/// thread. When the stream breaks, falls silent or talks nonsense, every open and later request fails with
/// `Status::connection_lost`.
class Multiplexer {
public:
    /// Runs until `close`. `silence_limit` is how long the stream may stand still while requests are open.
    static std::shared_ptr<Multiplexer> start(Link link, Duration silence_limit);

    /// Sends INIT, which must come first.
    Pending greet();

    /// Queues the request without waiting: the caller bounds how many it has open. Requests go out in order.
    Pending send(Request request);

    void close();
    bool is_open() const;
    const Strand& strand() const { return strand_; }

    explicit Multiplexer(Link link) : stream_(std::move(link.stream)), strand_(std::move(link.strand)) {}

private:
    Async<> run(Duration silence_limit);
    Task<void> read_replies();
    Task<void> write_requests();
    Task<void> watch_for_silence(Duration limit);
    Result<void> deliver(Reply reply);
    void break_off(std::string_view reason);

    static constexpr uint32_t protocol_version = 3;

    const std::shared_ptr<ByteStream> stream_;
    const Strand strand_;
    uint64_t movements_ = 0;  ///< Reads and writes so far. Used on the strand only.

    Condition condition_;
    uint32_t next_id_ = protocol_version;
    std::deque<std::string> outgoing_;
    std::unordered_map<uint32_t, Pending> open_;
    std::optional<CoreError> failure_;
};

}  // namespace tessaron::sftp
