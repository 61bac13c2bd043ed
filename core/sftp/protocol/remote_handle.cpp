/*
 * Turns awaited replies into plain results, reads ranges of a file and closes handles. `send`
 * queues a request at once and its reply is taken afterwards, so `read_range` has one read open at
 * a time.
 */
#include "sftp/protocol/remote_handle.h"

#include "sftp/protocol/error.h"

namespace tessaron::sftp {

Task<void> expect_ok(Pending pending) {
    const Reply reply = CO_TRY(co_await pending->take());
    CO_TRY(reply.expect(PacketType::status));
    co_return ok();
}

Task<Attributes> expect_attributes(Pending pending) {
    const Reply reply = CO_TRY(co_await pending->take());
    FieldReader fields = CO_TRY(reply.expect(PacketType::attrs));
    co_return fields.attributes();
}

Task<std::string> read_range(const RemoteHandle& file, uint64_t offset, size_t size) {
    std::string data;
    while (data.size() < size) {
        // 100 KiB are asked for as 32, 32, 32 and 4, if each answer is full. After a shorter one
        // the next read starts where it ended.
        const auto wanted = static_cast<uint32_t>(std::min<size_t>(size - data.size(), 32 * 1024));
        const Pending pending = file.send(PacketType::read, offset + data.size(), wanted);
        const Reply reply = CO_TRY(co_await pending->take());
        Result<FieldReader> fields = reply.expect(PacketType::data);
        if (failed_with(fields, Status::end_of_file)) break;
        const std::string_view piece = CO_TRY(CO_TRY(std::move(fields)).text());
        // An empty piece would repeat the same read for ever.
        if (piece.empty() || piece.size() > wanted) {
            co_return fail("server answered a read of {} bytes with {}", wanted, piece.size());
        }
        data += piece;
    }
    co_return data;
}

RemoteHandle::~RemoteHandle() {
    // Empty after a move or `close`, so CLOSE goes out once.
    if (requests_) send(PacketType::close);
}

Task<void> RemoteHandle::close() {
    Pending closed = send(PacketType::close);
    // The task holds only the pending reply, so the handle may go before it ends.
    requests_.reset();
    return expect_ok(std::move(closed));
}

}  // namespace tessaron::sftp
