/*
 * Builds one text from a notice, facts about the program and machine, the end of the log and the
 * latest crash reports. Log and crash text is redacted here as it is read, whatever was done when
 * it was written. Files that are missing or unreadable never fail the report; they shorten it or
 * leave a line that says there is nothing.
 */
#include "diagnostics/report.h"

#include <fmt/ranges.h>

#include <span>

#include "base/clock.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/product.h"
#include "base/text.h"
#include "base/utf8.h"
#include "diagnostics/app_log.h"
#include "diagnostics/crash_report.h"
#include "platform/machine.h"
#include "safety/redact.h"

namespace tessaron {
namespace {

constexpr size_t rule_width = 70;
constexpr size_t quoted_log_lines = 200;
constexpr size_t quoted_crash_reports = 3;
constexpr size_t quoted_crash_bytes = 16384;

// The notice promises that no list of host addresses is included, which is why `facts` gives hosts
// only as a number.
std::string title_and_notice() {
    return fmt::format(
        "{0}\n{1} 本地脱敏诊断报告 / {1} Sanitized Local Diagnostics Report\n{0}\n"
        "隐私提示 / Privacy Notice:\n"
        "本报告仅在您主动点击「导出脱敏诊断包」时于本地生成，绝不会自动上传。\n"
        "报告已自动脱敏密码、私钥 PEM、Bearer Token 与代理凭据，且不包含主机地址清单；\n"
        "发送给技术支持 ({2}) 前请仍自行复核。\n\n",
        std::string(rule_width, '='), product::name, product::support_email);
}

std::string facts(const Path& data_dir, bool portable, const std::optional<DiagnosticsSummary>& summary) {
    std::string lines;
    const auto add = [&](std::string_view label, const auto& value) {
        // The longest labels have 16 characters, so a width of 17 leaves at least one space and
        // lines the values up.
        lines += fmt::format("{:<17}{}\n", label, value);
    };
    add("Generated (UTC):", rfc3339());
    add("App Version:", product::version);
    add("OS / Arch:", fmt::format("{} / {}", platform::os_name(), platform::architecture_name()));
    add("Portable Mode:", portable);
    add("Data Dir:", display_path(data_dir));
    if (summary) {
        add("Saved Hosts:", summary->saved_hosts);
        add("Active Sessions:", summary->active_sessions);
        add("MCP Enabled:", summary->mcp_enabled);
    }
    return lines;
}

std::string heading(std::string_view text) {
    return fmt::format("\n{0}\n{1}\n{0}\n", std::string(rule_width, '-'), text);
}

std::string log_section(const Path& folder) {
    const std::string log = read_text_file(folder / log_file_name).value_or("");
    const auto lines = split_lines(log);
    // The minimum is needed because `last` must not be asked for more lines than there are.
    const auto last = std::span(lines).last(std::min(lines.size(), quoted_log_lines));
    const std::string tail = diagnostics_redact(fmt::format("{}", fmt::join(last, "\n")));
    return fmt::format("{}{}\n", heading(fmt::format("Recent Application Log ({})", log_file_name)),
                       tail.empty() ? "(no log entries recorded yet)" : tail);
}

std::string crash_excerpt(const Path& file) {
    const auto content = read_text_file(file);
    if (!content) return "";
    // Redacted before the cut, since a secret cut in half might no longer be recognized. The limit
    // therefore applies to the redacted text.
    const std::string text = diagnostics_redact(*content);
    if (text.size() > quoted_crash_bytes)
        return fmt::format("{}\n...(truncated)...\n", first_bytes(text, quoted_crash_bytes));
    return text.ends_with('\n') ? text : text + "\n";
}

std::string crash_section(const Path& folder) {
    const auto files = collect_crash_logs(folder);
    std::string section = heading(fmt::format("Recent Crash Reports (found: {})", files.size()));
    if (files.empty()) section += "(none — no crashes recorded)\n";
    // The heading counts all reports, but only the first three are quoted; they are the latest
    // because `collect_crash_logs` puts the newest first.
    for (const Path& file : std::span(files).first(std::min(files.size(), quoted_crash_reports))) {
        section += fmt::format("\n--- {} ---\n{}", display_path(file.filename()), crash_excerpt(file));
    }
    return section;
}

}  // namespace

std::string build_diagnostics_report(const Path& data_dir, bool portable, std::optional<DiagnosticsSummary> summary) {
    // Derived from the data folder and not from the active log, so the report also works before
    // `init_logging` has run.
    const Path logs = logs_folder(data_dir);
    return title_and_notice() + facts(data_dir, portable, summary) + log_section(logs) + crash_section(logs);
}

}  // namespace tessaron
