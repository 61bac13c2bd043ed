#pragma once

#include <deque>
#include <span>

#include "sftp/protocol/remote_handle.h"
#include "sftp/protocol/window.h"

namespace tessaron::sftp {

/// Reads a remote file in order, with many requests ahead of the caller. It asks for more only while it is being read.
class FileReader {
public:
    /// `expected_size` keeps it from asking far past the end; the file is read to its real end all the same.
    FileReader(RemoteHandle file, uint64_t offset, uint64_t expected_size, Pacing pacing);

    /// Waits for some bytes and adds those that have already come; 0 is the end. `buffer` holds a piece at least.
    Task<size_t> read(std::span<char> buffer);

private:
    struct Range {
        uint64_t offset;
        uint32_t size;
        Pending pending;
    };

    Range request(uint64_t offset, size_t size);
    void read_ahead();
    Task<size_t> receive(std::span<char> buffer);

    RemoteHandle file_;
    size_t piece_;
    Window window_;
    uint64_t next_offset_;
    uint64_t expected_size_;
    std::deque<Range> requested_;
    bool at_end_ = false;
};

}  // namespace tessaron::sftp
