#pragma once

#include <functional>

#include "ai/endpoint.h"

namespace tessaron::ai {

/// Gets each piece of a reply, never an empty one.
using DeltaSink = std::function<void(std::string_view delta)>;

/// Reads a body of server-sent events, however it is cut into pieces, and passes on the text that each piece
/// completes, in one delta.
class StreamReader {
public:
    StreamReader(AiProviderKind kind, DeltaSink on_delta) : kind_(kind), on_delta_(std::move(on_delta)) {}

    /// Fails, in the service's own words, at an event that reports an error.
    Result<void> feed(std::string_view bytes);

    /// The deltas so far.
    const std::string& text() const { return text_; }

private:
    Result<void> read_line(std::string_view line);
    Result<void> read_data(std::string_view data);

    AiProviderKind kind_;
    DeltaSink on_delta_;
    std::string unfinished_line_;  // decoded only when whole, so that no character is ever split
    bool in_error_event_ = false;
    std::string text_;
};

}  // namespace tessaron::ai
