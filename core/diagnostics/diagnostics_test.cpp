/*
 * Checks the log and the diagnostics report through the files they leave in a test folder. The
 * first test drives the process's single log through its start, redaction, rotation and the loss
 * of its folder, so its steps depend on their order. The second writes log and crash files by hand
 * and checks what the report quotes, cuts and leaves out.
 */
#include "base/files.h"
#include "base/log.h"
#include "diagnostics/app_log.h"
#include "diagnostics/report.h"
#include "platform/testing/fixtures.h"

namespace tessaron {
namespace {

using namespace testing;
using Diagnostics = platform::fixtures::InFolder;

// One test, because a process has one log.
TEST_F(Diagnostics, LogIsRedactedRotatedAndRecreated) {
    const auto log = [&] { return read_text_file(folder / "logs/tessaron.log").value_or("missing"); };
    append_log_line("INFO", "too early");
    EXPECT_EQ(log(), "missing");

    init_logging(folder, true);
    log_warn("tessaron_core::ssh", "one\r\ntwo password=x");
    EXPECT_THAT(log(), MatchesRegex(R"(\[[-0-9T:.]+\+00:00\] \[INFO\] Tessaron v.* started \(.*, portable=true\).)"
                                    R"(\[.*\] \[WARN\] \[tessaron_core::ssh\] one  two password=\[REDACTED\].)"));

    // One byte below the limit, so the next line is still appended and takes the file past it; the
    // line after that rotates first.
    write("logs/tessaron.log", std::string((2 << 20) - 1, 'x'));
    append_log_line("INFO", "still fits");
    append_log_line("INFO", "rotates");
    // The offset skips the filler and the first character of the line after it.
    EXPECT_THAT(read_text_file(folder / "logs/tessaron.log.1").value().substr(2 << 20), EndsWith("still fits\n"));
    EXPECT_THAT(log(), AllOf(StartsWith("["), EndsWith("rotates\n")));

    // The folder is created anew for each line, so logging survives its removal.
    ASSERT_TRUE(platform::remove_tree(folder / "logs"));
    append_log_line("INFO", "again");
    EXPECT_THAT(log(), EndsWith("again\n"));
}

TEST_F(Diagnostics, ReportQuotesTheLatestWithinLimits) {
    EXPECT_THAT(build_diagnostics_report(folder, false, std::nullopt),
                AllOf(HasSubstr("(no log entries recorded yet)\n"), EndsWith("(none — no crashes recorded)\n"),
                      Not(HasSubstr("Saved Hosts:"))));

    std::string log;
    for (int line = 1; line <= 250; ++line)
        log += fmt::format("line {} Bearer abc Bearer [REDACTED] password=[REDACTED]\r\n", line);
    write("logs/tessaron.log", log);
    // Only the first name has both the prefix and the suffix; it is counted as the fourth report
    // but not quoted.
    for (const auto* name : {"crash-1.log", "crash.log", "crash-9.txt"}) write(Path("logs") / name, "unquoted");
    // Not UTF-8, so its heading stands with nothing under it.
    write("logs/crash-2.log", "\xFF");
    write("logs/crash-3.log", "secret=x");
    // The last character takes three bytes, 16386 in all. The cut at 16384 would split it, so it
    // is dropped whole.
    write("logs/crash-4.log", std::string(16383, 'a') + "密");

    const std::string report = build_diagnostics_report(folder, false, DiagnosticsSummary{2, 1, true});
    EXPECT_THAT(report, HasSubstr("Saved Hosts:     2\nActive Sessions: 1\nMCP Enabled:     true\n\n---"));
    EXPECT_THAT(report, HasSubstr("---\nline 51 Bearer [REDACTED] Bearer [REDACTED] password=[REDACTED]\n"));
    EXPECT_THAT(report, HasSubstr("Recent Crash Reports (found: 4)"));
    EXPECT_THAT(report,
                EndsWith("\n--- crash-4.log ---\n" + std::string(16383, 'a') +
                         "\n...(truncated)...\n\n--- crash-3.log ---\nsecret=[REDACTED]\n\n--- crash-2.log ---\n"));
}

}  // namespace
}  // namespace tessaron
