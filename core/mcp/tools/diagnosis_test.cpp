/*
 * Feeds literal command outputs and metrics to the report, so no host is needed. A helper flattens
 * a report into its status followed by the messages, and each expectation thereby pins the status,
 * the wording and the order of the findings together. Notes on what was not checked are not in
 * that list and are read from the report itself.
 */
#include "mcp/tools/diagnosis.h"

#include <gmock/gmock.h>

namespace tessaron::mcp {
namespace {

/// The overall status, then each finding's message.
std::vector<std::string> report(std::string_view output, std::optional<ops::ServerMetricsSnapshot> telemetry) {
    const json::Object result = diagnose(output, telemetry);
    std::vector<std::string> lines{std::string(result.at("overallStatus").as_string())};
    for (const json::Value& finding : result.at("findings").as_array()) {
        lines.emplace_back(finding.at("message").as_string());
    }
    return lines;
}

using testing::ElementsAre;

TEST(Diagnosis, RatesPressureFromItsThresholds) {
    // Both values lie just below their warnings: 7999 of 10000 is 79.99%.
    EXPECT_THAT(report("", {{.cpu_percent = 69.9f, .mem_total_kb = 10000, .mem_used_kb = 7999}}),
                ElementsAre("healthy"));
    // The thresholds themselves already count: exactly 70 and exactly 80 warn.
    EXPECT_THAT(report("", {{.cpu_percent = 70, .mem_total_kb = 100, .mem_used_kb = 80}}),
                ElementsAre("degraded", "Elevated CPU usage: 70.0%", "Elevated memory usage: 80.0% used"));
    // Memory stays out of the list because its total is zero here.
    EXPECT_THAT(report("", {{.disks = {{"/dev/a", "/", 0, 0, 0, 85}, {"/dev/b", "/srv", 0, 0, 0, 90}}}}),
                ElementsAre("critical", "Disk / (/dev/a) is 85.0% full", "Disk /srv (/dev/b) is 90.0% full"));
}

TEST(Diagnosis, ReadsItsSectionsWithoutTelemetry) {
    // Text under RECENT_ERRORS leaves the host healthy, and so does the lack of metrics alone,
    // which is one note of the four needed.
    EXPECT_THAT(report("===FAILED_UNITS===\n\n===RECENT_ERRORS===\nno finding\n===OOM_CHECK===\n", {}),
                ElementsAre("healthy"));
    EXPECT_THAT(
        report("===FAILED_UNITS===\na\nb\n===RECENT_ERRORS===\n===OOM_CHECK===\nKilled process 1\n", {}),
        ElementsAre("critical", "2 failed systemd unit(s) detected", "Kernel OOM-killer events found in dmesg"));
}

TEST(Diagnosis, AHostOnWhichNothingCouldBeCheckedIsNotHealthy) {
    constexpr std::string_view blind =
        "===FAILED_UNITS===\n===RECENT_ERRORS===\n===OOM_CHECK===\n===NOT_CHECKED===\n"
        "failed systemd units: no systemctl\nrecent errors: neither\nout-of-memory kills: no\n";
    // Three notes in the output and the missing metrics make four.
    EXPECT_THAT(report(blind, {}), ElementsAre("degraded", "Nothing on the host could be checked"));
    // `{{}}` is a reading that is present with default values, so the only note is the one in the
    // output.
    const json::Object partly = diagnose("===NOT_CHECKED===\nfailed systemd units: no systemctl\n", {{}});
    EXPECT_EQ(partly.at("overallStatus").as_string(), "healthy");
    EXPECT_EQ(json::Value(partly.at("notChecked")), json::Value(json::Array{"failed systemd units: no systemctl"}));
}

}  // namespace
}  // namespace tessaron::mcp
