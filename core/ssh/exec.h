#pragma once

#include "ssh/connection.h"

namespace tessaron::ssh {

struct ExecResult {
    std::string out;         ///< Valid UTF-8. Ends with a marker when either stream was cut at `exec_output_limit`.
    std::string err;         ///< Valid UTF-8.
    uint32_t exit_code = 0;  ///< 128 + n after signal n; 0 when the server reported nothing.
    uint64_t rtt_ms = 0;
    std::string out_bytes;  ///< Standard output as it came, for output that names files. Not written.

    void keys(auto& key) {
        key("stdout", out);
        key("stderr", err);
        key("exitCode", exit_code);
        key("rttMs", rtt_ms);
    }
};

/// Runs a command on a channel of its own and collects its output. `limit` counts from the command's start. A
/// connection that is lost before the command has ended is an error.
Task<ExecResult> exec_command(ConnectionPtr connection, std::string command, Duration limit);

struct ExecStreams {
    ExecResult result;
    Result<void> input_written;  ///< A command may well end without reading all of its input.
};

/// The same, while `input` and an end of file go to the command. The limit fails with `timeout_text`, and a channel
/// that does not open in time with `open_timeout_text`.
Task<ExecStreams> exec_command_streams(ConnectionPtr connection, std::string command, std::string input, Duration limit,
                                       std::string timeout_text, std::string open_timeout_text);

}  // namespace tessaron::ssh
