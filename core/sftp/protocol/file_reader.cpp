/*
 * Reads a remote file by keeping a queue of READ requests in flight and handing their data out in
 * file order. `read` tops up the queue, then has `receive` take replies from its front until a
 * batch is held. The views it returns point into the replies kept in `received_`, which the next
 * call clears.
 */
#include "sftp/protocol/file_reader.h"

#include "sftp/protocol/error.h"

namespace tessaron::sftp {
namespace {

constexpr uint64_t unknown_size = std::numeric_limits<uint64_t>::max();
constexpr size_t smallest_piece = 4096;

}  // namespace

// An expected size below the offset is raised to it, so that the subtraction in `read_ahead`
// cannot wrap around.
FileReader::FileReader(RemoteHandle file, uint64_t offset, uint64_t expected_size, Pacing pacing)
    : file_(std::move(file)),
      piece_(pacing.piece),
      window_(pacing),
      next_offset_(offset),
      expected_size_(std::max(offset, expected_size)) {}

Task<std::vector<std::string_view>> FileReader::read(size_t most) {
    received_.clear();
    std::vector<std::string_view> pieces;
    for (size_t held = 0; !at_end_;) {
        if (requested_.empty()) read_ahead();
        const Range& next = requested_.front();
        const bool is_at_hand = next.pending->has_arrived() && held + next.size <= most;
        // Up to a batch is worth waiting for; beyond it, only replies that have already arrived
        // and fit into `most` are added.
        if (held > window_.batch() && !is_at_hand) break;
        const std::string_view piece = CO_TRY(co_await receive());
        if (!at_end_) pieces.push_back(piece);
        // Counted so that neither tiny nor padded replies pile up.
        held += std::max(received_.back().size(), std::min(piece_, smallest_piece));
    }
    if (!at_end_) read_ahead();
    co_return pieces;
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
        // With 100000 bytes expected and pieces of 32768, this asks for three whole pieces, then
        // 1696 bytes, then a whole piece at 100000. That last one either reports the end or finds
        // more data.
        requested_.push_back(request(next_offset_, left == 0 ? piece_ : std::min<uint64_t>(piece_, left)));
        next_offset_ += requested_.back().size;
    }
}

Task<std::string_view> FileReader::receive() {
    const Range range = requested_.front();
    Reply taken = CO_TRY(co_await range.pending->take());
    // A deque does not move its elements when it grows at the end, so views into earlier replies
    // stay valid.
    const Reply& reply = received_.emplace_back(std::move(taken));
    requested_.pop_front();
    window_.answered(range.size, range.pending->latency());

    Result<FieldReader> answer = reply.expect(PacketType::data);
    at_end_ = failed_with(answer, Status::end_of_file);
    if (at_end_) co_return std::string_view();
    FieldReader fields = CO_TRY(std::move(answer));
    const std::string_view data = CO_TRY(fields.text());
    if (data.empty() || data.size() > range.size) {
        co_return fail("server answered a read of {} bytes with {}", range.size, data.size());
    }

    const uint64_t end = range.offset + data.size();
    // The file is longer than expected, so from here on only the server's end-of-file status stops
    // the requests.
    if (end > expected_size_) expected_size_ = unknown_size;
    if (data.size() < range.size) {
        // Not the end of the file, but probably the most that this server sends at once.
        requested_.push_front(request(end, range.size - data.size()));
        piece_ = std::min(piece_, std::max(data.size(), smallest_piece));
    }
    co_return data;
}

}  // namespace tessaron::sftp
