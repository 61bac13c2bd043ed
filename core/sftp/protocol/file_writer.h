#pragma once

#include <deque>

#include "sftp/protocol/remote_handle.h"
#include "sftp/protocol/window.h"

namespace tessaron::sftp {

/// Writes a remote file in order, ahead of the server's acknowledgements, and checks every one of them.
class FileWriter {
public:
    FileWriter(RemoteHandle file, uint64_t offset, Pacing pacing);

    /// Waits only for room in the window. A refusal may be that of an earlier write.
    Task<void> write(std::string_view data);

    /// Waits until the server has acknowledged everything.
    Task<void> flush();

    /// Flushes and closes. Only this success says that the file is whole.
    Task<void> finish();
    /// Closes without flushing, for one who has flushed and then asked about the file on its handle.
    Task<void> close() { return file_.close(); }
    const RemoteHandle& file() const { return file_; }

    /// After a failure or a cancellation: makes sure that what stays behind has no gap.
    Task<void> abandon();

    /// How much is worth writing at once, in whole requests; on a slow link 0.
    size_t batch() const { return window_.batch() / piece_ * piece_; }

    /// The offset up to which every write has been acknowledged.
    uint64_t confirmed() const { return confirmed_; }
    /// The offset up to which writes have been sent: the most that the file may hold.
    uint64_t sent() const { return next_offset_; }

private:
    struct Piece {
        size_t size;
        Pending pending;
    };

    Task<void> confirm_oldest();

    RemoteHandle file_;
    const size_t piece_;
    Window window_;
    uint64_t next_offset_;
    uint64_t confirmed_;
    std::deque<Piece> unconfirmed_;
};

}  // namespace tessaron::sftp
