#pragma once

#include "terminal/output_tap.h"
#include "terminal/zmodem/framing.h"

namespace tessaron::zmodem {

/// The headers with which a receiver answers, picked out of a pane's output. Both calls fail once it has given up.
class Answers {
public:
    /// `tap` is open. `limit` bounds the wait for one answer.
    Answers(OutputTap& tap, Duration limit) : tap_(tap), limit_(limit) {}

    /// The next answer, if it has arrived.
    Result<std::optional<Header>> poll();
    /// Waits for the next answer of one of these types, and drops those before it.
    Task<Header> next(std::vector<Frame> types);

    /// Whether the receiver has cancelled or fallen silent, so that a shell may be reading in its place.
    bool receiver_is_gone() const { return gone_; }

private:
    Task<Header> wait_for(std::vector<Frame> types);

    OutputTap& tap_;
    const Duration limit_;
    std::string unparsed_;
    size_t chatter_ = 0;
    bool gone_ = false;
};

}  // namespace tessaron::zmodem
