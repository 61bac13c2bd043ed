#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"
#include "safety/command_risk.h"
#include "ssh/exec.h"

namespace tessaron::mcp {

/// The check that goes before a command, in the same shell, that each script that it runs by its path still holds the
/// bytes that were read and judged with it: otherwise nothing of the command runs, and the call fails. The digest is
/// taken by a program in the system's own folders, whichever of them the server has; a server with none, or a script
/// that is no longer a regular file, fails the call alike. The command itself is left as it was, with its `$0`, its
/// folder and its arguments. What changes a script between this check and the moment its program opens it, within
/// the same call, is not seen.
struct ScriptCheck {
    std::string text;  ///< Goes before the command's line; empty where no script was read.
    /// Fresh for the call, in what the check prints when it refuses, so that no output of a command that ran can pose
    /// as its refusal.
    std::string token;
};

inline constexpr uint32_t changed_script_status = 126;

ScriptCheck unchanged_scripts_check(const ScriptTexts& scripts);

/// Fails a call whose check refused, which ran nothing of the command.
Result<void> check_scripts_unchanged(const ScriptCheck& check, const ssh::ExecResult& run);

}  // namespace tessaron::mcp
