#include "base/async.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/utf8.h"
#include "mcp/local_places.h"
#include "mcp/tools/best_match.h"
#include "mcp/tools/call_summary.h"
#include "mcp/tools/posix_shell.h"
#include "mcp/tools/script_check.h"
#include "mcp/tools/shell_value.h"
#include "mcp/tools/tool.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "session/session_registry.h"
#include "ssh/exec.h"
#include "storage/filters.h"
#include "storage/snippet_store.h"
#include "storage/snippet_template.h"

namespace tessaron::mcp {
namespace {

using std::chrono::seconds;
using Environment = std::map<std::string, std::string>;

constexpr uint64_t longest_local_script = 2 << 20;
/// The audit log keeps every command whole, so a longer one is not run.
constexpr uint64_t longest_command = 4 << 20;
/// The most of one command. It goes to the server on standard input, but a server without a POSIX shell gets it as the
/// text of the exec request, which servers drop the connection on at 256 KiB.
constexpr uint64_t longest_remote_command = 240 << 10;

json::Object exec_result(const TargetSession& session, const ssh::ExecResult& run) {
    return {{"autoConnected", session.auto_connected},
            {"exitCode", run.exit_code},
            {"rttMs", run.rtt_ms},
            {"sessionId", session.id},
            {"stderr", run.err},
            {"stdout", run.out}};
}

/// The switch may have been turned off while the call waited for its approval.
Result<void> check_exec_allowed(const ToolContext& context, std::string_view what) {
    if (context.core.storage().settings.read()->mcp.allow_exec) return ok();
    return fail("MCP {} execution is disabled by Tessaron settings (allowExec = false)", what);
}

/// Whether the call's server is known to have no POSIX shell, so that its commands go to its own shell as written.
bool without_posix_shell(const ToolContext& context) {
    const ServersWithoutPosixShell& servers = context.service.servers_without_posix_shell;
    if (context.target.session) return servers.contains(context.target.session->id());
    if (!context.target.host_id) return false;
    const auto sessions = context.core.sessions().list_active_sessions();
    const auto open = std::ranges::find(sessions, context.target.host_id, &ActiveSessionInfo::source_host_id);
    return open != sessions.end() && servers.contains(open->session_id);
}

/// A carried command whose `/bin/sh` never announced itself ran in no shell that the rating read: the server has none,
/// or what stands between hides the command's output. Its shell, whatever it is, gets the next ones as written.
Result<void> check_ran_in_posix_shell(const ToolContext& context, const TargetSession& session,
                                      const ssh::ExecResult& run) {
    if (run.announced_pid) return ok();
    context.service.servers_without_posix_shell.add(session.id);
    const std::string said = peer_text(trim(run.err.empty() ? run.out : run.err), 200);
    return fail(
        "the command was not seen to start in a POSIX shell at /bin/sh ({}): the server has none, or what runs it "
        "hides its output; commands on this session now go to the server's own shell as written, and are judged as "
        "not seen through: call again to run it so",
        said.empty() ? fmt::format("exit status {}", run.exit_code) : said);
}

Task<json::Object> run_command(const ToolContext& context, std::string line, bool posix,
                               const std::shared_ptr<ScriptTexts>& scripts = {}) {
    CO_TRY(check_exec_allowed(context, "command"));
    // On a server without a POSIX shell the check could not run; its commands are judged as not seen through.
    const ScriptCheck check = posix && scripts ? unchanged_scripts_check(*scripts) : ScriptCheck();
    line = check.text + line;
    const TargetSession session = CO_TRY(co_await context.ssh_session());
    const seconds limit = context.arguments.timeout(60, 600);
    const auto connection = session.ssh->connection();
    ssh::ExecResult run = posix ? CO_TRY(co_await ssh::exec_command(connection, ssh::carry_command(line), limit))
                                : CO_TRY(co_await ssh::exec_command(connection, std::move(line), limit));
    if (posix) CO_TRY(check_ran_in_posix_shell(context, session, run));
    CO_TRY(check_scripts_unchanged(check, run));
    co_return exec_result(session, run);
}

/// What goes before a command to run it in `cwd`.
Result<std::string> change_directory(const std::optional<std::string>& cwd) {
    if (!cwd) return "";
    if (cwd->contains('\0')) return fail("invalid cwd");
    // The folder is judged as a path from the home, where the command starts: `cd` must take it so too, and not as
    // an option (`-P`, `-L`), the previous folder (`-`) or a name to look up in CDPATH.
    const std::string folder = cwd->starts_with('/') ? *cwd : "./" + *cwd;
    return fmt::format("cd {} && ", shell_quote(folder));
}

/// The server would run only what stands before it, which is not what was judged.
Result<void> refuse_nul(std::string_view command) {
    return command.contains('\0') ? fail("invalid NUL byte in command") : ok();
}

Result<std::string> whole_command(std::string command) {
    if (command.size() > longest_command) {
        return fail("command exceeds max allowed size ({} > {} bytes)", command.size(), longest_command);
    }
    return command;
}

/// Refused before it is sent, so that the session lives on.
Result<std::string> sendable_command(std::string command) {
    if (command.size() > longest_remote_command) {
        return fail("command exceeds max allowed size for one remote command ({} > {} bytes)", command.size(),
                    longest_remote_command);
    }
    return whole_command(std::move(command));
}

Task<PreparedCall> ssh_exec(const ToolContext& context) {
    const std::string command = CO_TRY(context.arguments.required("command"));
    CO_TRY(refuse_nul(command));
    const auto cwd = context.arguments.text("cwd");
    const std::string line = CO_TRY(sendable_command(CO_TRY(change_directory(cwd)) + command));
    const bool posix = !without_posix_shell(context);
    auto scripts = std::make_shared<ScriptTexts>();
    co_return PreparedCall{{.command = command, .cwd = cwd, .shell_unread = !posix},
                           cwd ? fmt::format("[cwd: {}]\n{}", *cwd, command) : command,
                           [&context, line, posix, scripts] { return run_command(context, line, posix, scripts); },
                           line,
                           scripts};
}

/// The system's views of processes, devices and the kernel hold no script, only what the program itself is and knows,
/// its environment among them.
bool is_system_view(const Path& real) {
    return std::ranges::any_of(std::initializer_list<const char*>{"/proc", "/sys", "/dev"},
                               [&](const char* folder) { return platform::is_within(real, folder); });
}

Result<std::string> read_local_script(const std::string& name) {
    const Path path = platform::path_from_utf8(name);
    std::error_code error;
    const Path absolute = std::filesystem::absolute(path, error);
    const platform::FileStatus status =
        TRY(with_context(platform::file_status(path), "failed stating local script '{}'", name));
    if (is_system_view(canonical_or_same(error ? path : absolute)) || is_system_view(error ? path : absolute) ||
        !status.is_file()) {
        return fail("local script '{}' is not a regular file", name);
    }
    const uint64_t size = status.size;
    if (size > longest_local_script) {
        return fail("local script '{}' exceeds max allowed size ({} > {} bytes)", name, size, longest_local_script);
    }
    std::string script =
        TRY(with_context(platform::read_file(path, longest_local_script), "failed reading local script '{}'", name));
    if (!is_utf8(script)) return fail("failed reading local script '{}': stream did not contain valid UTF-8", name);
    return script;
}

Task<std::string> read_script(const Arguments& arguments) {
    if (auto script = arguments.text("script")) co_return *std::move(script);
    const auto path = arguments.text("local_script_path");
    if (!path) co_return fail("either script or local_script_path must be provided");
    co_return co_await blocking([&] { return read_local_script(*path); });
}

bool is_variable_name(std::string_view name) {
    return !name.empty() && !is_ascii_digit(name[0]) &&
           std::ranges::all_of(name, [](char c) { return is_ascii_alphanumeric(c) || c == '_'; });
}

/// The command that reads the script, such as `cd '/srv' && A='1' bash -s`.
Result<std::string> interpreter_line(const Arguments& arguments, const Environment& environment) {
    const std::string interpreter = arguments.text("interpreter").value_or("bash -s");
    if (interpreter.find_first_of("\r\n") != std::string::npos || interpreter.contains('\0')) {
        return fail("invalid script interpreter");
    }
    std::string line = TRY(change_directory(arguments.text("cwd")));
    for (const auto& [name, value] : environment) {
        if (!is_variable_name(name)) return fail("invalid environment variable name: '{}'", name);
        if (value.contains('\0')) return fail("invalid NUL byte in env value for '{}'", name);
        line += fmt::format("{}={} ", name, shell_quote(value));
    }
    return line + interpreter;
}

Task<json::Object> run_script(const ToolContext& context, std::string line, std::string script, bool posix,
                              const std::shared_ptr<ScriptTexts>& scripts) {
    CO_TRY(check_exec_allowed(context, "script"));
    const ScriptCheck check = posix ? unchanged_scripts_check(*scripts) : ScriptCheck();
    line = check.text + line;
    const seconds limit = context.arguments.timeout(120, 900);
    const TargetSession session = CO_TRY(co_await context.ssh_session());
    std::string timeout_text = fmt::format("remote script timed out after {}s", limit.count());
    constexpr std::string_view open_timeout_text = "opening script channel timed out";
    const auto connection = session.ssh->connection();
    ssh::ExecStreams run =
        posix ? CO_TRY(co_await ssh::exec_command_streams(connection, ssh::carry_script(line, script), limit,
                                                          std::move(timeout_text), std::string(open_timeout_text)))
              : CO_TRY(co_await ssh::exec_command_streams(connection, std::move(line), std::move(script), limit,
                                                          std::move(timeout_text), std::string(open_timeout_text)));
    if (posix) CO_TRY(check_ran_in_posix_shell(context, session, run.result));
    CO_TRY(check_scripts_unchanged(check, run.result));
    co_return exec_result(session, run.result);
}

Task<PreparedCall> ssh_exec_script(const ToolContext& context) {
    const std::string script = CO_TRY(co_await read_script(context.arguments));
    const Environment environment = context.arguments.text_map("env");
    const std::string line = CO_TRY(sendable_command(CO_TRY(interpreter_line(context.arguments, environment))));
    // A shell drops NUL bytes from its input, so they must not break up a name here either.
    const bool posix = !without_posix_shell(context);
    // A variable that the call sets is judged as the same assignment written at the script's start: HOME then says
    // where `~` is, and PATH or LD_PRELOAD what runs.
    std::string assignments;
    for (const auto& [name, value] : environment)
        assignments += fmt::format("export {}={}\n", name, shell_quote(value));
    McpPolicyRequest judged{.command = assignments + replace_all(script, std::string(1, '\0'), ""),
                            .cwd = context.arguments.text("cwd"),
                            .other_commands = {line},
                            .shell_unread = !posix};
    // A value is quoted in the line, but the script or the interpreter's start-up may run it.
    for (const auto& [name, value] : environment) judged.other_commands.push_back(value);
    if (const auto path = context.arguments.text("local_script_path"); path && !context.arguments.text("script")) {
        co_await blocking(
            [&] { note_local_reads(judged, {platform::path_from_utf8(*path)}, context.core.storage().data_dir); });
        // The script goes to the host whatever its name.
        if (holds_secret(script)) judged.reads_secrets = true;
    }
    // The user is shown all that would run: a request holds at most 8 MiB, and a local script 2 MiB.
    std::string audited = CO_TRY(whole_command(line + '\n' + script));
    auto scripts = std::make_shared<ScriptTexts>();
    co_return PreparedCall{
        std::move(judged), fmt::format("[{}]\n{}", line, script),
        [&context, line, script, posix, scripts] { return run_script(context, line, script, posix, scripts); },
        std::move(audited), scripts};
}

Task<json::Object> list_snippets(const ToolContext& context) {
    const auto snippets =
        filter_snippets(list_snippet_records(context.core.storage()), context.arguments.text("category").value_or(""),
                        context.arguments.text("query").value_or(""));
    co_return json::Object{{"count", snippets.size()}, {"snippets", json::to_value(snippets)}};
}

Result<Snippet> find_snippet(const std::vector<Snippet>& snippets, const Arguments& arguments) {
    const Snippet* found = nullptr;
    if (const auto id = arguments.text("snippet_id")) {
        found = best_match(snippets, [&](const Snippet& snippet) { return snippet.id == *id; });
    } else if (const auto title = arguments.text("title")) {
        const std::string lower = unicode_lower(*title);
        found = best_match(
            snippets, [&](const Snippet& snippet) { return unicode_lower(snippet.title) == lower; },
            [&](const Snippet& snippet) { return unicode_lower(snippet.title).contains(lower); });
    } else {
        return fail("snippet_id or title is required");
    }
    if (!found) return fail("matching snippet not found");
    return *found;
}

Task<PreparedCall> run_snippet(const ToolContext& context) {
    const Snippet snippet = CO_TRY(find_snippet(list_snippet_records(context.core.storage()), context.arguments));
    // Each value is one argument: an agent's text must not end the command that the user saved.
    const std::string command = CO_TRY(sendable_command(CO_TRY(
        render_snippet_template(snippet.command, context.arguments.text_map("variables"), shell_value_at_end_of))));
    CO_TRY(refuse_nul(command));
    const bool posix = !without_posix_shell(context);
    auto scripts = std::make_shared<ScriptTexts>();
    auto run = [&context, command, posix, scripts, title = snippet.title]() -> Task<json::Object> {
        json::Object result = CO_TRY(co_await run_command(context, command, posix, scripts));
        result["executedCommand"] = command;
        result["snippetTitle"] = title;
        co_return result;
    };
    co_return PreparedCall{{.command = command, .shell_unread = !posix},
                           fmt::format("[snippet: {}]\n{}", snippet.title, command),
                           std::move(run),
                           command,
                           scripts};
}

constexpr Tool tools[] = {
    {"ssh_exec", Addressing::host, ssh_exec},
    {"ssh_exec_script", Addressing::host, ssh_exec_script},
    {"list_snippets", Addressing::none, as_it_is<list_snippets>},
    {"run_snippet", Addressing::host, run_snippet},
};

}  // namespace

std::span<const Tool> command_tools() {
    return tools;
}

}  // namespace tessaron::mcp
