#pragma once

#include "sftp/protocol/multiplexer.h"

namespace tessaron::sftp {

/// Waits for a reply that should be the status "ok".
Task<void> expect_ok(Pending pending);
Task<Attributes> expect_attributes(Pending pending);

class RemoteHandle;

/// `size` bytes from `offset` of a file, fewer only where it ends.
Task<std::string> read_range(const RemoteHandle& file, uint64_t offset, size_t size);

/// An open remote file or directory. Dropping it closes it without waiting for the answer.
class RemoteHandle {
public:
    RemoteHandle(std::shared_ptr<Multiplexer> requests, std::string handle)
        : requests_(std::move(requests)), handle_(std::move(handle)) {}
    RemoteHandle(RemoteHandle&&) = default;
    ~RemoteHandle();

    /// Sends a request whose first field is the handle.
    Pending send(PacketType type, const auto&... fields) const {
        return requests_->send(Request(type, handle_, fields...));
    }

    /// For a file that was written to: some servers report a failed write only here.
    Task<void> close();

private:
    std::shared_ptr<Multiplexer> requests_;
    std::string handle_;
};

}  // namespace tessaron::sftp
