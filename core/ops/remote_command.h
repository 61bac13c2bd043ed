#pragma once

#include "session/core.h"
#include "ssh/exec.h"

namespace tessaron::ops {

/// Runs one command line on an open SSH session, for at most a minute. Its exit status is never an error.
Task<ssh::ExecResult> run_remote_command(TessaronCore& core, std::string session_id, std::string command);

/// Runs one command in the server's `/bin/sh`, whatever the account's login shell, for at most a minute, on standard
/// input and stopped whole when it is given up (see `ssh::carry_command`). A server on which it did not start, such as
/// one that serves SFTP only or an account that may not log in, is an error: what did not run saw nothing.
Task<ssh::ExecResult> run_in_posix_shell(TessaronCore& core, std::string session_id, std::string command,
                                         Duration limit = 60s);

/// The same, with `input` on the command's standard input.
Task<ssh::ExecResult> run_in_posix_shell_with_input(TessaronCore& core, std::string session_id, std::string command,
                                                    std::string input);

/// The command line that one of the files in scripts/ holds.
std::string script_command(std::string_view script);

/// What a failed command had to say: its error output, or else its output, trimmed.
std::string_view complaint_of(const ssh::ExecResult& result);

/// What the name of a container or a unit may look like. It cannot start with "-", which would make it an option.
struct NameRule {
    size_t longest;
    std::string_view punctuation;  ///< allowed beside ASCII letters and digits
    std::string_view invalid_text;
    std::string_view illegal_text;
};

/// The trimmed name, if it keeps the rule.
Result<std::string> validate_name(std::string_view name, const NameRule& rule);

/// The trimmed action in lower case, if it is one of the `known` ones of `tool`.
Result<std::string> validate_action(std::string_view action, std::string_view tool,
                                    std::span<const std::string_view> known);

}  // namespace tessaron::ops
