#pragma once

#include <algorithm>

#include "base/task.h"

namespace tessaron::sftp {

/// The most that one file has in flight, and so the window that an SFTP channel needs.
inline constexpr size_t largest_window = 8 * 1024 * 1024;

struct Pacing {
    size_t piece;                    ///< Bytes in one request.
    size_t window = largest_window;  ///< Bytes in flight, at most.
};

/// How many bytes of one file may be in flight. It doubles with each round trip until replies start to queue up:
/// enough to fill a fast link, while on a slow one a listing does not wait behind megabytes of file data.
class Window {
public:
    explicit Window(Pacing pacing)
        : least_(std::min(2 * pacing.piece, pacing.window)),
          most_(pacing.window),
          size_(std::clamp(first_size, least_, most_)) {}

    bool has_room() const { return in_flight_ < size_; }

    /// So much is worth one trip to the disk's thread. It is large only on a link that moves it in a moment.
    size_t batch() const { return size_ / 4; }

    void sent(size_t bytes) { in_flight_ += bytes; }

    void answered(size_t bytes, Duration latency) {
        in_flight_ -= bytes;
        quickest_ = std::min(quickest_, latency);
        const bool queued = latency > 2 * quickest_ + 100ms;
        size_ = std::clamp(queued ? size_ - std::min(size_, bytes / 2) : size_ + bytes, least_, useful_size());
    }

private:
    static constexpr size_t first_size = 1024 * 1024;

    /// What fills a very fast link with this round trip. More would only wait in the server's memory, and slow it.
    size_t useful_size() const {
        constexpr size_t at_no_distance = 2 * 1024 * 1024;
        constexpr size_t per_millisecond = 512 * 1024;
        return std::clamp<uint64_t>(at_no_distance + uint64_t{per_millisecond} * (quickest_ / 1ms), least_, most_);
    }

    const size_t least_;
    const size_t most_;
    size_t size_;
    size_t in_flight_ = 0;
    Duration quickest_ = 1h;
};

}  // namespace tessaron::sftp
