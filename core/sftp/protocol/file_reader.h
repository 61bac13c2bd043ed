#pragma once

#include <deque>
#include <vector>

#include "sftp/protocol/remote_handle.h"
#include "sftp/protocol/window.h"

namespace tessaron::sftp {

/// Reads a remote file in order, with many requests ahead of the caller. It asks for more only while it is being read.
class FileReader {
public:
    /// `expected_size` keeps it from asking far past the end; the file is read to its real end all the same.
    FileReader(RemoteHandle file, uint64_t offset, uint64_t expected_size, Pacing pacing);

    /// Waits for a batch and adds what else has come, up to about `most` bytes. The pieces live until the next call;
    /// none is the end.
    Task<std::vector<std::string_view>> read(size_t most);

private:
    struct Range {
        uint64_t offset;
        uint32_t size;
        Pending pending;
    };

    Range request(uint64_t offset, size_t size);
    void read_ahead();
    Task<std::string_view> receive();

    RemoteHandle file_;
    size_t piece_;
    Window window_;
    uint64_t next_offset_;
    uint64_t expected_size_;
    std::deque<Range> requested_;
    std::deque<Reply> received_;  ///< What the pieces of the last `read` point into.
    bool at_end_ = false;
};

}  // namespace tessaron::sftp
