#include "ops/remote_command.h"

#include <fmt/ranges.h>

#include "base/text.h"
#include "session/session_registry.h"

namespace tessaron::ops {

Task<ssh::ExecResult> run_remote_command(TessaronCore& core, std::string session_id, std::string command) {
    const SshSessionPtr session = CO_TRY(core.sessions().get_ssh_session(session_id));
    co_return co_await ssh::exec_command(session->connection(), std::move(command), 60s);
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
