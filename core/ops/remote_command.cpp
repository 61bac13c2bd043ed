#include "ops/remote_command.h"

#include <fmt/ranges.h>

#include "base/text.h"
#include "base/utf8.h"
#include "session/session_registry.h"

namespace tessaron::ops {

Task<ssh::ExecResult> run_remote_command(TessaronCore& core, std::string session_id, std::string command) {
    const SshSessionPtr session = CO_TRY(core.sessions().get_ssh_session(session_id));
    co_return co_await ssh::exec_command(session->connection(), std::move(command), 60s);
}

namespace {

Result<ssh::ExecResult> started(ssh::ExecResult result) {
    if (result.announced_pid) return result;
    const std::string said = peer_text(trim(is_blank(result.err) ? result.out : result.err), 300);
    return fail("the server did not run the command in /bin/sh ({})",
                said.empty() ? fmt::format("exit status {}", result.exit_code) : said);
}

}  // namespace

Task<ssh::ExecResult> run_in_posix_shell(TessaronCore& core, std::string session_id, std::string command,
                                         Duration limit) {
    const SshSessionPtr session = CO_TRY(core.sessions().get_ssh_session(session_id));
    co_return started(CO_TRY(co_await ssh::exec_command(session->connection(), ssh::carry_command(command), limit)));
}

Task<ssh::ExecResult> run_in_posix_shell_with_input(TessaronCore& core, std::string session_id, std::string command,
                                                    std::string input) {
    const SshSessionPtr session = CO_TRY(core.sessions().get_ssh_session(session_id));
    const auto streams = CO_TRY(
        co_await ssh::exec_command_streams(session->connection(), ssh::carry_script(command, input), 60s,
                                           "remote command timed out after 60s", "opening exec channel timed out"));
    co_return started(streams.result);
}

std::string script_command(std::string_view script) {
    return std::string(trim_end(script));
}

std::string_view complaint_of(const ssh::ExecResult& result) {
    return trim(is_blank(result.err) ? result.out : result.err);
}

Result<std::string> validate_name(std::string_view name, const NameRule& rule) {
    name = trim(name);
    if (name.empty() || name.size() > rule.longest) return fail("{}", rule.invalid_text);
    const auto is_allowed = [&](char c) { return is_ascii_alphanumeric(c) || rule.punctuation.contains(c); };
    if (!std::ranges::all_of(name, is_allowed)) return fail("{}", rule.illegal_text);
    if (name.starts_with('-')) return fail("{}", rule.invalid_text);
    return std::string(name);
}

Result<std::string> validate_action(std::string_view action, std::string_view tool,
                                    std::span<const std::string_view> known) {
    std::string keyword = ascii_lower(trim(action));
    if (std::ranges::find(known, keyword) != known.end()) return keyword;
    return fail("unsupported {} action '{}'; expected {}, or {}", tool, keyword,
                fmt::join(known.first(known.size() - 1), ", "), known.back());
}

}  // namespace tessaron::ops
