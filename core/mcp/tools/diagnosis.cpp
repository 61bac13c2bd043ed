/*
 * Builds the shell command that probes a host, and turns the command's output into a health
 * report. The two halves meet only in the `===NAME===` marker lines: the command prints them and
 * the report looks sections up by the same names, so a name must change on both sides at once.
 * Findings come from the metrics, the failed units and the out-of-memory lines, and they alone
 * decide the overall status. Recent errors are passed on as text and raise no finding.
 */
#include "mcp/tools/diagnosis.h"

#include <algorithm>

#include "base/record.h"
#include "base/text.h"
#include "ops/metrics/sections.h"

namespace tessaron::mcp {
namespace {

enum class Severity { warn, critical };
constexpr auto enum_names(Severity) {
    return names("warn", "critical");
}

struct Finding {
    // A view and not a copy: each area given here is a string literal, which lives as long as the
    // program. A text built at run time would dangle.
    std::string_view area;
    Severity severity;
    std::string message;

    void keys(auto& key) {
        key("area", area);
        key("message", message);
        key("severity", severity);
    }
};

using enum Severity;

std::vector<Finding> pressure_findings(const ops::ServerMetricsSnapshot& metrics) {
    std::vector<Finding> findings;
    // The higher threshold is tested first, so one reading gives at most one finding: 85 is
    // critical, 84.9 a warning, 69.9 nothing.
    if (metrics.cpu_percent >= 85) {
        findings.push_back({"cpu", critical, fmt::format("High CPU usage: {:.1f}%", metrics.cpu_percent)});
    } else if (metrics.cpu_percent >= 70) {
        findings.push_back({"cpu", warn, fmt::format("Elevated CPU usage: {:.1f}%", metrics.cpu_percent)});
    }
    // Without a known total there is no share to work out, and dividing by zero is avoided by
    // taking it as 0%, which raises nothing.
    const double memory = metrics.mem_total_kb == 0 ? 0 : 100.0 * metrics.mem_used_kb / metrics.mem_total_kb;
    if (memory >= 90) {
        findings.push_back({"memory", critical, fmt::format("High memory pressure: {:.1f}% used", memory)});
    } else if (memory >= 80) {
        findings.push_back({"memory", warn, fmt::format("Elevated memory usage: {:.1f}% used", memory)});
    }
    for (const ops::DiskUsage& disk : metrics.disks) {
        if (disk.use_percent < 80) continue;
        findings.push_back(
            {"disk", disk.use_percent >= 90 ? critical : warn,
             fmt::format("Disk {} ({}) is {:.1f}% full", disk.mount_point, disk.filesystem, disk.use_percent)});
    }
    return findings;
}

// One critical finding outweighs any number of warnings; warnings alone give "degraded".
std::string_view overall_status(const std::vector<Finding>& findings) {
    if (findings.empty()) return "healthy";
    return std::ranges::count(findings, critical, &Finding::severity) > 0 ? "critical" : "degraded";
}

}  // namespace

// `u`, `l` and `o` are set when a probe could not be made, and each then prints one line under
// NOT_CHECKED. In the shell `||` and `&&` bind equally and from the left, so `dmesg` runs only if
// `journalctl` fails, the printing follows if either worked, and `l=1` if neither did. `tail`
// repeats the limit because `dmesg` has none of its own. The closing `:` ends the command with
// status 0.
std::string diagnosis_command(uint64_t journal_lines) {
    // What could not be read is named, so that a host on which nothing could be looked at is not called healthy.
    return fmt::format(
        R"(printf '===FAILED_UNITS===\n'; )"
        R"(if command -v systemctl >/dev/null 2>&1; then systemctl --failed --no-legend --no-pager 2>/dev/null | )"
        R"(head -n 20; else u=1; fi; )"
        R"(printf '===RECENT_ERRORS===\n'; )"
        R"(e=$(journalctl -p err -n {0} --no-pager 2>/dev/null) || e=$(dmesg -T 2>/dev/null) && )"
        R"(printf '%s\n' "$e" | tail -n {0} || l=1; )"
        R"(printf '===OOM_CHECK===\n'; )"
        R"(if k=$(dmesg 2>/dev/null); then printf '%s\n' "$k" | grep -iE 'out of memory|oom-killer|killed process' | )"
        R"(tail -n 10; else o=1; fi; )"
        R"(printf '===NOT_CHECKED===\n'; [ -z "$u" ] || echo 'failed systemd units: no systemctl'; )"
        R"([ -z "$l" ] || echo 'recent errors: neither the journal nor the kernel log could be read'; )"
        R"([ -z "$o" ] || echo 'out-of-memory kills: the kernel log could not be read'; :)",
        journal_lines);
}

json::Object diagnose(std::string_view output, const std::optional<ops::ServerMetricsSnapshot>& telemetry) {
    const ops::Sections sections(output);
    // Trimmed, so that a section holding only line breaks counts as empty and raises no finding.
    const std::string_view failed_units = trim(sections["FAILED_UNITS"]);
    const std::string_view oom_events = trim(sections["OOM_CHECK"]);
    json::Array not_checked;
    for (const std::string_view line : split_lines(trim(sections["NOT_CHECKED"]))) not_checked.emplace_back(line);
    if (!telemetry) not_checked.emplace_back("pressure: the metrics could not be read");

    std::vector<Finding> findings = telemetry ? pressure_findings(*telemetry) : std::vector<Finding>();
    if (!failed_units.empty()) {
        // One line stands for one unit. The command passes on at most 20 lines, so the number
        // stops there.
        findings.push_back(
            {"systemd", critical, fmt::format("{} failed systemd unit(s) detected", split_lines(failed_units).size())});
    }
    if (!oom_events.empty()) findings.push_back({"kernel_oom", critical, "Kernel OOM-killer events found in dmesg"});
    // Nothing seen is no sign of health.
    if (not_checked.size() == 4) findings.push_back({"unchecked", warn, "Nothing on the host could be checked"});

    return {{"failedSystemdUnits", failed_units},        {"findings", json::to_value(findings)},
            {"notChecked", std::move(not_checked)},      {"oomEvents", oom_events},
            {"overallStatus", overall_status(findings)}, {"recentErrors", trim(sections["RECENT_ERRORS"])},
            {"telemetry", json::to_value(telemetry)}};
}

}  // namespace tessaron::mcp
