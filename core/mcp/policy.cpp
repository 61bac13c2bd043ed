/*
 * Decides whether an agent's tool call is allowed, refused or put to the user, and with what risk
 * level and reasons. The entry point works out the production mark, `judge` settles host refusals,
 * connects and reads, and downloads and changes go to their own raters. A rater collects reasons
 * while the risk level climbs, and only afterwards is the call considered for `allow`. That order
 * matters: a production mark or a critical level must be known before a host policy or a
 * remembered pattern can open the call.
 */
#include "mcp/policy.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text.h"
#include "base/word_list.h"
#include "mcp/approved_patterns.h"
#include "mcp/local_places.h"
#include "mcp/tool_classes.h"
#include "safety/command_risk.h"
#include "safety/own_places.h"
#include "safety/sensitive_remote_paths.h"
#include "safety/shell_syntax.h"
#include "storage/host.h"

namespace tessaron::mcp {
namespace {

using enum McpRiskLevel;
using enum McpPolicyOutcome;

// One mark anywhere is enough: on the host itself, on another saved entry for the same server, or
// on a host the connection passes through. An unmarked host reached through a jump host in a
// production group therefore counts as production.
bool host_is_production(const McpCallTarget& host) {
    const auto is_production = [](const McpSavedHostRef& other) {
        return is_production_mark(other.group) || std::ranges::any_of(other.tags, is_production_mark) ||
               is_production_mark(other.name);
    };
    return is_production_mark(host.group) || std::ranges::any_of(host.tags, is_production_mark) ||
           is_production_mark(host.name) || is_production_mark(host.label) ||
           std::ranges::any_of(host.same_server, is_production) || std::ranges::any_of(host.through, is_production);
}

/// From the most open to the strictest.
int strictness(McpHostPolicy policy) {
    // `inherit` ranks like `ask`, though `policy_of` has already replaced it. There is no default
    // case: a value outside the enum falls through to 3 and counts as `deny`.
    switch (policy) {
        case McpHostPolicy::allow: return 0;
        case McpHostPolicy::inherit:
        case McpHostPolicy::ask: return 1;
        case McpHostPolicy::readonly: return 2;
        case McpHostPolicy::deny: return 3;
    }
    return 3;
}

McpHostPolicy default_host_policy(const McpSettings& settings) {
    // The default can't be `deny`, so a host is denied only by its own entry. A value other than
    // `allow` or `readonly` becomes `ask`.
    if (settings.default_policy == McpDefaultPolicy::allow) return McpHostPolicy::allow;
    return settings.default_policy == McpDefaultPolicy::readonly ? McpHostPolicy::readonly : McpHostPolicy::ask;
}

McpHostPolicy policy_of(const std::optional<std::string>& host_id, const McpSettings& settings) {
    // A call without a saved host id gets the end iterator, the same as a host without an entry,
    // so both take the default. An entry set to `inherit` does too.
    const auto own = host_id ? settings.host_policies.find(*host_id) : settings.host_policies.end();
    if (own != settings.host_policies.end() && own->second != McpHostPolicy::inherit) return own->second;
    return default_host_policy(settings);
}

/// The strictest policy of every saved host that names the call's server. Never `inherit`.
McpHostPolicy effective_policy(const McpCallTarget& host, const McpSettings& settings) {
    // An entry can tighten the result but not loosen it. With `allow` (0) here and `readonly` (2)
    // on another entry for the same server, the result is `readonly`. With `allow` here and
    // another entry that inherits a default of `ask` (1), it is `ask`.
    McpHostPolicy policy = policy_of(host.host_id, settings);
    for (const McpSavedHostRef& other : host.same_server) {
        const McpHostPolicy others = policy_of(other.id, settings);
        if (strictness(others) > strictness(policy)) policy = others;
    }
    return policy;
}

McpPolicyDecision denial(McpRiskLevel level, std::string reason, std::string message) {
    return {deny, level, {std::move(reason)}, std::move(message)};
}

void add_reason(McpPolicyDecision& decision, McpRiskLevel level, std::string reason) {
    // Level and reason go in together, so the user can see what raised the level. A lower level
    // given later still adds its reason.
    raise_to(decision.risk_level, level);
    decision.reasons.push_back(std::move(reason));
}

bool writes_any(const McpPolicyRequest& request, auto is_sensitive) {
    return (request.path && is_sensitive(*request.path)) || std::ranges::any_of(request.other_paths, is_sensitive);
}

/// Whether the call reaches the program's data folder or its programs as the server shows them, which hold every
/// secret of the vault and decide what agents may do.
bool reaches_own_files(const McpPolicyRequest& request) {
    // Without own places there is nothing to compare with, and the checks below are skipped for
    // every tool.
    if (request.own_places.empty()) return false;
    const std::string& home = request.target.home_dir;
    // Builds a predicate for `any_of`. `whole_tree` is captured by copy because it is a parameter
    // of this outer lambda and is gone by the time the predicate runs; the rest lives as long as
    // the function.
    const auto reaches = [&](bool whole_tree) {
        return [&, whole_tree](const std::string& path) {
            return reaches_own_place(path, home, request.own_places, whole_tree);
        };
    };
    // A download takes a folder's whole tree; a delete or a rename takes it away.
    if (std::ranges::any_of(request.read_paths, reaches(request.tool == "sftp_download"))) return true;
    if (request.tool == "sftp_download") return false;  // its `path` is a local folder
    // For these actions a folder above an own place counts as well as the place itself, since what
    // happens to the folder can affect what lies in it.
    const bool whole_tree = request.tool == "sftp_manage" && is_one_of(request.action, "delete rename chmod");
    if (writes_any(request, reaches(whole_tree))) return true;
    if (!is_exec_tool(request.tool)) return false;
    // The scripts that the command runs are read from the server and rated with it: what they name counts too.
    const auto names = [&](std::string_view command) {
        return command_reaches_own_place(command, home, request.own_places, request.own_reach);
    };
    return names(request.command) || std::ranges::any_of(request.other_commands, names) ||
           std::ranges::any_of(request.scripts, [&](const auto& script) { return names(script.second); });
}

constexpr std::string_view own_files_reason =
    "调用触及本机上 Tessaron 自身的数据目录或程序文件 (保管库密钥、记录、设置)";

void rate_own_files(const McpPolicyRequest& request, McpPolicyDecision& decision) {
    // Critical is what makes this bite: both callers refuse to turn a critical decision into
    // `allow`, whatever the host policy says.
    if (reaches_own_files(request)) add_reason(decision, critical, std::string(own_files_reason));
}

McpPolicyDecision judge_adhoc_connect(const McpSettings& settings) {
    // Even when the setting permits such connections, the user is asked each time; the host policy
    // doesn't open them.
    if (settings.allow_adhoc_connect) return {ask, medium, {"AI 请求直连未保存的临时主机"}};
    return denial(high, "默认禁止 AI 临时直连未保存主机",
                  "ad-hoc SSH connections to unsaved hosts are disabled by Tessaron MCP policy (enable "
                  "allowAdhocConnect or specify a saved host_id/host_name)");
}

McpPolicyDecision judge_download(const McpPolicyRequest& request, const McpSettings& settings, McpHostPolicy policy,
                                 bool production) {
    // Starts as `ask` and is opened only at the end. A `readonly` host policy doesn't refuse a
    // download, since the remote side is only read, but it doesn't open it either.
    McpPolicyDecision decision{ask, medium, {"从远程主机下载文件写入本地磁盘"}};
    const bool sensitive = request.local_write == LocalWrite::sensitive;
    if (sensitive) add_reason(decision, critical, "目标本地目录属于系统或凭据敏感路径");
    if (request.local_write == LocalWrite::elsewhere) add_reason(decision, high, "目标本地目录不在下载目录中");
    // The level stays as it was, as medium is the starting point. Production has its effect
    // through `allow_host_30m` below.
    if (production) add_reason(decision, medium, "来源主机属于生产环境 (prod)");
    rate_own_files(request, decision);
    decision.allow_host_30m = !sensitive && !production && decision.risk_level != critical;
    // Under an `allow` policy, a target outside the download folder is high: it asks if high risk
    // needs approval and passes otherwise. The offer of 30 minutes stands in both cases.
    const bool high_asks = decision.risk_level == high && settings.require_approval_for_high_risk;
    if (decision.allow_host_30m && !high_asks && policy == McpHostPolicy::allow) decision.outcome = allow;
    return decision;
}

std::optional<McpPolicyDecision> forbid_change(const McpPolicyRequest& request, const McpSettings& settings,
                                               McpHostPolicy policy) {
    // The global switches come before the host policy, so an `allow` host can't get round them. An
    // empty result means only that no ban applies; the call still has to be rated.
    if (is_exec_tool(request.tool) && !settings.allow_exec) {
        return denial(medium, "全局设置已关闭 AI 命令执行权限",
                      fmt::format("MCP {} execution is disabled by Tessaron settings (allowExec = false)",
                                  request.tool == "ssh_exec_script" ? "script" : "command"));
    }
    if (is_sftp_write_tool(request.tool) && !settings.allow_sftp_write) {
        return denial(medium, "全局设置已关闭 AI SFTP 写入权限",
                      "MCP SFTP write operations are disabled by Tessaron settings (allowSftpWrite = false)");
    }
    if (policy == McpHostPolicy::readonly) {
        return denial(medium, "当前主机/全局策略为只读模式 (readonly)",
                      fmt::format("MCP tool '{}' is blocked because host '{}' is in read-only policy mode",
                                  request.tool, request.target.label));
    }
    return std::nullopt;
}

/// The folders that the lines starting a script set HOME to, as in `HOME=/etc bash -s`: the script's `~` is there.
std::vector<std::string> homes_set_by(const std::vector<std::string>& lines) {
    std::vector<std::string> homes;
    for (const std::string& line : lines) {
        for (const CommandSegment& segment : split_command_segments(line)) {
            for (const ShellCommand& command : split_shell_words(segment.text)) {
                // The limit of 8 is on the whole list, not on one line, and bounds how often the
                // caller rates the script again. Homes past it are not collected.
                for (size_t i = 0; i < command.words.size() && homes.size() < 8; ++i) {
                    const std::string& word = command.words[i];
                    // A word the shell would expand is skipped, as its value isn't known here.
                    // Dropping the 5 characters of `HOME=` keeps the slash: `HOME=/etc` gives
                    // `/etc`.
                    if (word.starts_with("HOME=/") && !(command.marks[i] & (expands | globs))) {
                        homes.push_back(word.substr(5));
                    }
                }
            }
        }
    }
    return homes;
}

McpPolicyDecision rate_command(const McpPolicyRequest& request) {
    // A script is its interpreter's input: what a line of it reads is the lines after it.
    const bool script = request.tool == "ssh_exec_script";
    // The place borrows pointers into the request, which must outlive the analysis. The same
    // arguments are used below for each other home, so that only the home differs.
    const CommandPlace place{request.target.home_dir, request.cwd,           false, script, is_credential_path,
                             &request.scripts,        &request.secret_copies};
    CommandRiskAnalysis analysis = analyze_command_risk(request.command, place);
    McpPolicyDecision decision{ask, analysis.risk_level, std::move(analysis.reasons)};
    decision.secret_copies = std::move(analysis.secret_copies);
    decision.secret_copies_unknown = analysis.secret_copies_unknown;
    decision.suggested_pattern = std::move(analysis.suggested_prefix);
    decision.opaque = analysis.opaque;
    // The line that starts a script's interpreter reads the script, which an interpreter other than a shell runs
    // as code that the rating cannot read.
    const CommandPlace line_place{place.home_dir, place.cwd, script, false, is_credential_path};
    for (const std::string& command : request.other_commands) {
        const CommandRiskAnalysis other = analyze_command_risk(command, line_place);
        for (const std::string& reason : other.reasons) add_reason(decision, other.risk_level, reason);
        // Raised apart from the reasons, because an analysis may carry a level without giving a
        // reason.
        raise_to(decision.risk_level, other.risk_level);
        decision.opaque = decision.opaque || other.opaque;
    }
    // The command is rated once more for each home: with `HOME=/etc`, a script's `~/shadow` means
    // `/etc/shadow`, which the rating with the account's own home would miss.
    for (const std::string& home : homes_set_by(request.other_commands)) {
        const CommandRiskAnalysis there = analyze_command_risk(
            request.command,
            {home, place.cwd, false, script, is_credential_path, &request.scripts, &request.secret_copies});
        for (const std::string& reason : there.reasons) {
            // Both ratings read the same text and often find the same things, so repeated reasons
            // are dropped. The level is raised after the loop even if every reason was a repeat.
            if (std::ranges::find(decision.reasons, reason) == decision.reasons.end())
                add_reason(decision, there.risk_level, reason);
        }
        raise_to(decision.risk_level, there.risk_level);
        // Set whatever the second rating found, so a script with a changed home can't be covered
        // by a remembered pattern or by the 30 minutes.
        decision.opaque = true;
    }
    if (request.shell_unread) {
        add_reason(decision, high, "目标主机没有 POSIX Shell，无法确定其 Shell 如何解读命令");
        decision.opaque = true;
    }
    // A script is at least high, however harmless its lines look. The reason is left out when the
    // lines have reached that level by themselves.
    if (request.tool == "ssh_exec_script" && decision.risk_level < high) add_reason(decision, high, "多行脚本执行");
    return decision;
}

McpPolicyDecision rate_remote_write(const McpPolicyRequest& request) {
    McpPolicyDecision decision{.suggested_pattern = request.path};
    const bool upload = request.tool == "sftp_upload";
    if (request.tool == "sftp_manage") {
        const bool harsh = request.action == "chmod" || request.action == "delete";
        add_reason(decision, harsh ? high : medium,
                   fmt::format("{} (sftp_manage {})", harsh ? "高危远程文件操作" : "远程文件目录变更", request.action));
        // The action is part of the pattern, so that approving one action on a path is distinct
        // from approving another: deleting `/srv/old` gives `delete:/srv/old`. Without a path
        // there is no pattern.
        if (request.path) decision.suggested_pattern = request.action + ':' + *request.path;
    } else if (request.tool == "sftp_rollback") {
        add_reason(decision, medium, "从自动备份快照回滚远程文件");
    } else {
        add_reason(decision, medium, upload ? "上传本地文件至远程主机" : "写入/覆盖远程文件");
    }
    // A delete or a rename takes the folder's whole tree with it.
    const bool whole_tree = request.tool == "sftp_manage" && (request.action == "delete" || request.action == "rename");
    if (writes_any(request, [&](auto& path) {
            return whole_tree ? holds_sensitive_remote_path(path, request.target.home_dir)
                              : is_sensitive_remote_path(path, request.target.home_dir);
        })) {
        add_reason(decision, critical,
                   upload ? "目标远程目录属于系统核心安全配置路径" : "目标远程路径属于系统核心安全配置或认证文件");
    }
    return decision;
}

bool is_remembered(const McpPolicyRequest& request, const McpPolicyDecision& decision, const McpSettings& settings) {
    // A command is matched by its full text, not by the shorter pattern suggested for it.
    // `decision.production` isn't filled in yet at this point; `judge_change` has already returned
    // for production hosts.
    const std::string text = is_exec_tool(request.tool) ? request.command : decision.suggested_pattern.value_or("");
    return may_be_covered(decision) && matches_approved_pattern(settings.approved_patterns, request.target,
                                                                request.tool, text, decision.risk_level);
}

McpPolicyDecision judge_change(const McpPolicyRequest& request, const McpSettings& settings, McpHostPolicy policy,
                               bool production) {
    // Bans come before the rating, so a refused call carries the reason for the ban and not the
    // risks of its content.
    if (auto refusal = forbid_change(request, settings, policy)) return *std::move(refusal);

    McpPolicyDecision decision;
    if (is_exec_tool(request.tool)) decision = rate_command(request);
    if (is_sftp_write_tool(request.tool)) decision = rate_remote_write(request);
    // What leaves this machine can be read back by the agent, keys and the vault's files included.
    if (request.reads_secrets) {
        add_reason(decision, critical, "调用读取的本地文件属于系统或凭据敏感路径");
    }
    if (production) add_reason(decision, high, "目标主机属于生产环境 (prod)");
    rate_own_files(request, decision);
    // Returns before either offer is set: such a call gets no 30 minutes and no pattern to
    // remember, even on a host with an `allow` policy.
    if (production || decision.risk_level == critical) return decision;
    // What cannot be read of a command on this machine may reach the program's own files as well: it always asks. The
    // line that hands a script to its shell hides nothing of the script, which is read here.
    if (!request.own_places.empty() && request.own_reach == OwnPlaceReach::here && is_exec_tool(request.tool) &&
        analyze_command_risk(request.command,
                             {request.target.home_dir, request.cwd, false, false, nullptr, &request.scripts})
            .opaque) {
        // `decision.opaque` wouldn't do for this test, as the other commands, a changed home or an
        // unread shell set it too. The command is therefore analyzed afresh by itself.
        return decision;
    }

    // Set before the approval check below, so a high call that has to ask can still offer the 30
    // minutes.
    decision.allow_host_30m = !decision.opaque;
    if (decision.risk_level == high && settings.require_approval_for_high_risk) return decision;

    // This governs only the offer to remember. With approval for high risk switched off, a high
    // call isn't offered a pattern but is still compared with those already saved.
    decision.allow_remember_pattern = decision.suggested_pattern && decision.risk_level < high && !decision.opaque;
    // Only `allow` and `ask` get this far, since `deny` and `readonly` were refused earlier. An
    // `allow` policy also opens an opaque command, while a remembered pattern doesn't.
    if (policy == McpHostPolicy::allow) {
        decision.outcome = allow;
    } else if (is_remembered(request, decision, settings)) {
        decision.outcome = allow;
        // Replaces the collected reasons with the one that decided the call; the risk level stays
        // as rated.
        decision.reasons = {"命中已记住的安全批准规则"};
    }
    return decision;
}

McpPolicyDecision judge(const McpPolicyRequest& request, const McpSettings& settings, bool production) {
    const McpHostPolicy policy = effective_policy(request.target, settings);
    // A denied host on the way blocks the call too. Other policies of such hosts, `readonly`
    // included, have no effect on the target.
    const auto hop = std::ranges::find_if(request.target.through, [&](const McpSavedHostRef& host) {
        return policy_of(host.id, settings) == McpHostPolicy::deny;
    });
    if (policy == McpHostPolicy::deny || hop != request.target.through.end()) {
        // `hop` may be the end iterator when the target itself is denied, so its name is read only
        // in the other case.
        const std::string& label = policy == McpHostPolicy::deny ? request.target.label : hop->name;
        return denial(high, "该主机已被策略设为禁止 MCP 访问",
                      fmt::format("MCP access to host '{}' is denied by per-host policy", label));
    }
    if (request.tool == "ssh_connect" && request.target.adhoc) return judge_adhoc_connect(settings);
    // Has to come before the line that allows reads, which would let the program's own files
    // through at low risk.
    if (is_read_only_tool(request.tool) && reaches_own_files(request)) {
        return {ask, critical, {std::string(own_files_reason)}};
    }
    // Reads and saved-host connects pass without asking on every host that isn't denied,
    // production included.
    if (request.tool == "ssh_connect" || is_read_only_tool(request.tool)) return {allow, low};
    if (request.tool == "sftp_download") return judge_download(request, settings, policy, production);
    return judge_change(request, settings, policy, production);
}

}  // namespace

bool may_be_covered(const McpPolicyDecision& decision) {
    // Relies on `production` being filled in, which happens only after `judge` has returned.
    return !decision.production && !decision.opaque && decision.risk_level != critical;
}

McpPolicyDecision evaluate_tool_policy(const McpPolicyRequest& request, const McpSettings& settings) {
    // An ad-hoc target isn't checked for marks. The result is both handed to `judge` and stored in
    // whatever it returns, refusals included, so callers can see it.
    const bool production = !request.target.adhoc && host_is_production(request.target);
    McpPolicyDecision decision = judge(request, settings, production);
    decision.production = production;
    return decision;
}

}  // namespace tessaron::mcp
