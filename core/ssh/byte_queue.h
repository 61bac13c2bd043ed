#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>

namespace tessaron::ssh {

/// Bytes in order of arrival. However small the pieces they come in, it holds little more than their size.
class ByteQueue {
public:
    size_t size() const { return size_; }

    void push(std::string_view bytes) {
        if (bytes.empty()) return;
        if (pieces_.empty() || pieces_.back().size() >= small_piece) pieces_.emplace_back();
        pieces_.back() += bytes;
        size_ += bytes.size();
    }

    /// Moves as many bytes as fit into the buffer, and tells how many.
    size_t pop(std::span<char> buffer) {
        size_t count = 0;
        while (count < buffer.size() && !pieces_.empty()) {
            const size_t copied = pieces_.front().copy(buffer.data() + count, buffer.size() - count, taken_);
            count += copied;
            taken_ += copied;
            if (taken_ < pieces_.front().size()) break;
            pieces_.pop_front();
            taken_ = 0;
        }
        size_ -= count;
        return count;
    }

private:
    static constexpr size_t small_piece = 2048;

    std::deque<std::string> pieces_;
    size_t taken_ = 0;  ///< Of the first piece.
    size_t size_ = 0;
};

}  // namespace tessaron::ssh
