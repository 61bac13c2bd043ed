#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "safety/risk_level.h"

namespace tessaron {

struct CommandRiskAnalysis {
    McpRiskLevel risk_level = McpRiskLevel::medium;  ///< no command is rated low
    std::vector<std::string> reasons;                ///< in the order found
    /// Some of what runs cannot be read from the text (a variable as the program, code on standard input, ...): the
    /// level already says so, and no remembered approval may cover such a command.
    bool opaque = false;
    /// What an approval may be remembered as: only for a single command that is not critical.
    std::optional<std::string> suggested_prefix;
    /// The scripts that the command runs by their path, from the root, which `CommandPlace::scripts` did not hold:
    /// read from the server and given there, each is rated with the command.
    std::vector<std::string> unread_scripts;
    /// What the command writes while it reads a store of credentials, by `remote_path_key` (at most a few hundred):
    /// each may be a copy of the store, packed or encoded, which a later command may send. Empty where it reads none.
    std::vector<std::string> secret_copies;
    /// It reads a store of credentials, and some of what it runs is not seen: it may have written a copy anywhere.
    bool secret_copies_unknown = false;
};

/// The files that earlier commands on the same server wrote while they read a store of credentials, as
/// `CommandRiskAnalysis::secret_copies` names them: a command that reads one reads the store.
struct SecretCopies {
    std::vector<std::string> keys;
    /// More were written than are kept: any file that a command sends may be one.
    bool overflowed = false;
};

/// Scripts by their path from the root, as `unread_scripts` names them.
using ScriptTexts = std::map<std::string, std::string, std::less<>>;

/// Where a command runs, for the paths it writes.
struct CommandPlace {
    /// The account's home folder; empty or "/" when not known.
    std::string home_dir;
    /// Where the command starts, when not in the home folder.
    std::optional<std::string> cwd;
    /// The command's input is a script, rated as a shell's text on its own: an interpreter that reads it runs what
    /// this rating cannot read.
    bool input_is_script = false;
    /// The text is itself a shell's standard input, as a script sent to `bash -s` is: a command in it that reads its
    /// input reads the lines after it, as data or as code, and the shell then runs what this rating did not read.
    bool text_is_input = false;
    /// Whether a path on the server, absolute, holds credentials: a key, a known store, a dot-folder's files. A
    /// command that reads one and sends anything over the network is high at least. None: only the system's own
    /// stores, such as /etc/shadow and ~/.ssh, are known.
    bool (*is_credential_store)(std::string_view path, std::string_view home) = nullptr;
    /// The scripts that the command runs, as the server holds them now.
    const ScriptTexts* scripts = nullptr;
    /// What earlier commands on the same server wrote from stores of credentials.
    const SecretCopies* secret_copies = nullptr;
};

/// Rates a shell command or script by its text alone. It sees through quoting, lists, substitutions, wrappers,
/// here-documents and nested shells, but not through variables or files: what it cannot see makes the rating high
/// at least and `opaque`. A rating advises the user and proves nothing.
CommandRiskAnalysis analyze_command_risk(std::string_view command, const CommandPlace& place = {});

}  // namespace tessaron
