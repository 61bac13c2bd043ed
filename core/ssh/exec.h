#pragma once

#include <functional>
#include <optional>

#include "base/record.h"
#include "ssh/connection.h"

namespace tessaron::ssh {

struct ExecResult {
    std::string out;         ///< Valid UTF-8. Ends with a marker when it was cut at `exec_output_limit`.
    std::string err;         ///< Valid UTF-8, with the same marker; and a last line saying when it timed out.
    uint32_t exit_code = 0;  ///< 128 + n after signal n; 0 when the server reported nothing.
    uint64_t rtt_ms = 0;
    std::optional<bool> timed_out;  ///< Only true, when the command was given up and this is what came until then.
    std::string out_bytes;          ///< Standard output as it came, for output that names files. Not written.
    std::optional<uint64_t> announced_pid;  ///< The process that announced itself (see `Announcement`). Not written.

    void keys(auto& key) {
        key("stdout", out);
        key("stderr", err);
        key("exitCode", exit_code);
        key("rttMs", rtt_ms);
        key("timedOut", timed_out, json::omit_absent);
    }
};

/// What becomes of a command that outlasts its limit. Either way it is stopped: sent a signal, and its channel closed;
/// so is one whose caller is cancelled.
enum class OnTimeout {
    fail,         ///< For those who need the whole output.
    keep_output,  ///< What came, with the exit status if it came, marked as timed out.
};

/// A command line that announces the process running it: before anything else it prints `mark`, the process id in
/// decimal and `mark`'s first byte. The announcement is taken off the output. A command that is given up is then also
/// ended by that id, from a channel of its own, by the line that `stop_line` makes: the channel's signal reaches only
/// the login shell, not what it started, and sshd passes none on to a root login, served without privilege separation.
struct Announcement {
    std::string_view mark;
    std::function<std::string(uint64_t pid)> stop_line;
};

/// Runs a command on a channel of its own and collects its output. `limit` counts from the command's start. A
/// connection that is lost before the command has ended is an error.
Task<ExecResult> exec_command(ConnectionPtr connection, std::string command, Duration limit,
                              OnTimeout on_timeout = OnTimeout::fail, const Announcement* announcement = nullptr);

struct ExecStreams {
    ExecResult result;
    Result<void> input_written;  ///< A command may well end without reading all of its input.
};

/// The same, while `input` and an end of file go to the command. The limit fails with `timeout_text`, and a channel
/// that does not open in time with `open_timeout_text`.
Task<ExecStreams> exec_command_streams(ConnectionPtr connection, std::string command, std::string input, Duration limit,
                                       std::string timeout_text, std::string open_timeout_text,
                                       const Announcement* announcement = nullptr);

}  // namespace tessaron::ssh
