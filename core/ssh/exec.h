#pragma once

#include <functional>
#include <optional>

#include "base/record.h"
#include "ssh/carrier.h"
#include "ssh/connection.h"

namespace tessaron::ssh {

struct ExecResult {
    std::string out;         ///< Valid UTF-8. Ends with a marker when it was cut at `exec_output_limit`.
    std::string err;         ///< Valid UTF-8, with the same marker; and a last line saying when it timed out.
    uint32_t exit_code = 0;  ///< 128 + n after signal n; 0 when the server reported nothing.
    uint64_t rtt_ms = 0;
    std::optional<bool> timed_out;  ///< Only true, when the command was given up and this is what came until then.
    std::string out_bytes;          ///< Standard output as it came, for output that names files. Not written.
    std::optional<uint64_t> announced_pid;  ///< Of the `/bin/sh` of a carried command that started. Not written.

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

/// Runs a command on a channel of its own and collects its output. `limit` counts from the command's start. A
/// connection that is lost before the command has ended is an error.
Task<ExecResult> exec_command(ConnectionPtr connection, std::string command, Duration limit,
                              OnTimeout on_timeout = OnTimeout::fail);

/// The same for a command carried to `/bin/sh`, which is stopped in its own channel, whole, when it is given up. A
/// command whose text did not arrive whole ran in no part, and is an error.
Task<ExecResult> exec_command(ConnectionPtr connection, CarriedCommand command, Duration limit,
                              OnTimeout on_timeout = OnTimeout::fail);

struct ExecStreams {
    ExecResult result;
    Result<void> input_written;  ///< A command may well end without reading all of its input.
};

/// The same, while `input` and an end of file go to the command. The limit fails with `timeout_text`, and a channel
/// that does not open in time with `open_timeout_text`.
Task<ExecStreams> exec_command_streams(ConnectionPtr connection, std::string command, std::string input, Duration limit,
                                       std::string timeout_text, std::string open_timeout_text);

/// The same for a script carried to `/bin/sh` (see `carry_script`), whose input is already in `command`.
Task<ExecStreams> exec_command_streams(ConnectionPtr connection, CarriedCommand command, Duration limit,
                                       std::string timeout_text, std::string open_timeout_text);

}  // namespace tessaron::ssh
