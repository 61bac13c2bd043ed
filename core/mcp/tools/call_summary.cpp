/*
 * Turns a tool call into the text that the audit log keeps of it. A chain of tests on the tool's
 * name decides which arguments are quoted, and the first test that holds returns. The text of
 * commands and scripts goes through the redaction of secrets; the other arguments are quoted as
 * they are. Cutting to a length is left to a separate function, so nothing is shortened while the
 * summary is made.
 */
#include "mcp/tools/call_summary.h"

#include <algorithm>

#include "base/utf8.h"
#include "base/word_list.h"
#include "safety/redact.h"

namespace tessaron::mcp {

std::string call_summary_text(std::string_view tool, const Arguments& arguments) {
    // Keys are tried in the order given and the first that yields a text wins: with both
    // `host_name` and `host_id` set, the name is logged. `otherwise` is used only when none does.
    const auto first_of = [&](std::initializer_list<std::string_view> keys, std::string_view otherwise = "") {
        for (const std::string_view key : keys) {
            if (auto text = arguments.text(key)) return *std::move(text);
        }
        return std::string(otherwise);
    };
    // Of two arguments that name what is to run, the one that the tool obeys comes first.
    // A command is kept whole, for the log must say what was asked to run.
    if (tool == "ssh_exec") return redact_secrets(first_of({"command"}, "exec"));
    if (tool == "ssh_exec_script") {
        const auto script = arguments.text("script");
        // The script given inline comes before the path, the same order in which the tool picks
        // what it runs. For a local file only its path is logged here.
        return script ? redact_secrets(*script) : first_of({"local_script_path"}, "script");
    }
    if (tool == "ssh_connect") return first_of({"host_name", "host_id", "host"}, "connect");
    if (tool == "run_snippet") return first_of({"snippet_id", "title"}, "snippet");
    if (tool == "sftp_list_dir") return first_of({"path"}, ".");
    if (is_one_of(tool, "sftp_read_file sftp_write_file")) return first_of({"remote_path", "path"}, ".");
    if (tool == "sftp_upload") return "-> " + first_of({"remote_dir"});
    if (tool == "sftp_download") return first_of({"remote_path"}) + " -> " + first_of({"local_dir"});
    if (tool == "sftp_rollback") return first_of({"backup_path"}) + " -> " + first_of({"target_path"});
    if (tool == "sftp_manage") return first_of({"action"}) + ' ' + first_of({"path"});
    if (is_one_of(tool, "systemd_list crontab_list diagnose_host docker_inspect")) {
        return first_of({"host_name", "session_id"}, "host");
    }
    // A tool without a line of its own is logged by its name alone.
    return std::string(tool);
}

// The dots come on top of `length`: "abcdef" cut to 4 gives "abcd...". Comparing sizes is enough
// to see a cut, because `start` is a prefix of `text`.
std::string shorten(std::string_view text, size_t length) {
    const std::string_view start = first_chars(text, length);
    return std::string(start) + (start.size() < text.size() ? "..." : "");
}

}  // namespace tessaron::mcp
