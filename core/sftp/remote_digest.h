#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "base/clock.h"
#include "base/semaphore.h"
#include "base/task.h"
#include "platform/file.h"

// What joins two attempts of a transfer, or proves an upload whole, is a digest of the same bytes on both sides: the
// server computes its own with a command on a channel of its own, where it has one of the usual tools.

namespace tessaron::sftp {

/// Runs a POSIX shell script, given on standard input to `sh`, and returns its standard output as it came.
using ScriptRunner = std::function<Task<std::string>(std::string script, Duration limit)>;

class RemoteDigest {
public:
    /// Without a runner the server is taken as one that cannot compute a digest.
    explicit RemoteDigest(ScriptRunner run = {}) : run_(std::move(run)) {}

    /// The SHA-256 of the first `length` bytes of the regular file at `path`, as 32 raw bytes; none where the server
    /// cannot tell it, or the file is not a regular file. A server that answers without a digest is not asked again.
    Task<std::optional<std::string>> sha256(std::string path, uint64_t length) { return sha256(path, 0, length); }
    /// The same of `length` bytes from `offset`.
    Task<std::optional<std::string>> sha256(std::string path, uint64_t offset, uint64_t length);

    /// Whether asking is worth it: false once the server has shown that it cannot answer.
    bool may_answer() const { return run_ && can_answer_.load() != Answer::no; }

private:
    enum class Answer { unknown, yes, no };

    ScriptRunner run_;
    std::atomic<Answer> can_answer_ = Answer::unknown;
    Semaphore turn_{2};  ///< A server allows a few channels to a connection, which the transfers need as well.
};

/// The script that prints the digest line; `path` is any bytes but NUL.
std::string digest_script(std::string_view path, uint64_t offset, uint64_t length);
/// The 32 raw bytes of the digest in the script's output, or none where the output is anything else.
std::optional<std::string> read_digest_line(std::string_view output);

/// The same of a local file: its first `length` bytes, fewer where it ends first. It blocks.
Result<std::string> local_sha256(const platform::File& file, uint64_t length);

/// Whether the first `length` bytes of `local` and of the remote file at `remote` are the same, proven by their
/// digests; none where the server cannot tell.
Task<std::optional<bool>> same_start(RemoteDigest& digest, const platform::File& local, std::string remote,
                                     uint64_t length);

}  // namespace tessaron::sftp
