#include "sftp/protocol/remote_handle.h"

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

RemoteHandle::~RemoteHandle() {
    if (requests_) send(PacketType::close);
}

Task<void> RemoteHandle::close() {
    Pending closed = send(PacketType::close);
    requests_.reset();
    return expect_ok(std::move(closed));
}

}  // namespace tessaron::sftp
