#include "sftp/protocol/file_reader.h"

#include "sftp/protocol/error.h"

namespace tessaron::sftp {
namespace {

constexpr uint64_t unknown_size = std::numeric_limits<uint64_t>::max();
constexpr size_t smallest_piece = 4096;

}  // namespace

FileReader::FileReader(RemoteHandle file, uint64_t offset, uint64_t expected_size, Pacing pacing)
    : file_(std::move(file)),
      piece_(pacing.piece),
      window_(pacing),
      next_offset_(offset),
      expected_size_(std::max(offset, expected_size)) {}

Task<size_t> FileReader::read(std::span<char> buffer) {
    size_t filled = 0;
    while (!at_end_) {
        read_ahead();
        const Range& next = requested_.front();
        if (filled > 0 && (!next.pending->has_arrived() || next.size > buffer.size() - filled)) break;
        const size_t size = CO_TRY(co_await receive(buffer.subspan(filled)));
        filled += size;
    }
    co_return filled;
}

FileReader::Range FileReader::request(uint64_t offset, size_t size) {
    window_.sent(size);
    const auto length = static_cast<uint32_t>(size);
    return {offset, length, file_.send(PacketType::read, offset, length)};
}

void FileReader::read_ahead() {
    // The last request starts at the expected end, to learn that the file really ends there.
    while (window_.has_room() && next_offset_ <= expected_size_) {
        const uint64_t left = expected_size_ - next_offset_;
        requested_.push_back(request(next_offset_, left == 0 ? piece_ : std::min<uint64_t>(piece_, left)));
        next_offset_ += requested_.back().size;
    }
}

Task<size_t> FileReader::receive(std::span<char> buffer) {
    const Range range = requested_.front();
    const Reply reply = CO_TRY(co_await range.pending->take());
    requested_.pop_front();
    window_.answered(range.size, range.pending->latency());

    Result<FieldReader> answer = reply.expect(PacketType::data);
    at_end_ = failed_with(answer, Status::end_of_file);
    if (at_end_) co_return 0;
    FieldReader fields = CO_TRY(std::move(answer));
    const std::string_view data = CO_TRY(fields.text());
    if (data.empty() || data.size() > range.size) {
        co_return fail("server answered a read of {} bytes with {}", range.size, data.size());
    }

    const uint64_t end = range.offset + data.size();
    if (end > expected_size_) expected_size_ = unknown_size;
    if (data.size() < range.size) {
        // Not the end of the file, but probably the most that this server sends at once.
        requested_.push_front(request(end, range.size - data.size()));
        piece_ = std::min(piece_, std::max(data.size(), smallest_piece));
    }
    co_return data.copy(buffer.data(), buffer.size());
}

}  // namespace tessaron::sftp
