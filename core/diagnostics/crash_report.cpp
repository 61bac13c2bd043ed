/*
 * Gathers fatal faults, uncaught exceptions and exceptions that escape from a task into one path
 * that leaves a crash file, a PANIC line in the log and a message on standard error. The crash
 * file needs the folder that `init_logging` sets before it installs the hooks; without it only
 * standard error gets the message. The hooks share `previous_terminate` and `terminating`, which
 * keep one crash from being reported twice. The file names sort by time, and `collect_crash_logs`
 * relies on that.
 */
#include "diagnostics/crash_report.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "base/clock.h"
#include "base/files.h"
#include "base/log.h"
#include "base/product.h"
#include "base/utf8.h"
#include "diagnostics/app_log.h"
#include "platform/crash.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "safety/redact.h"

namespace tessaron {
namespace {

constexpr std::string_view report_prefix = "crash-";
constexpr std::string_view report_suffix = ".log";

std::terminate_handler previous_terminate = nullptr;
/// An uncaught exception ends in an abort, whose report must not replace the one that says why.
std::atomic<bool> terminating = false;

std::string describe(const std::optional<std::source_location>& location) {
    if (!location) return "unknown";
    return fmt::format("{}:{}:{}", location->file_name(), location->line(), location->column());
}

void on_exception(std::string_view description) {
    report_panic(description, std::nullopt);
}

// Skips the abort that ends `on_terminate`, once that has reported its exception. A terminate
// without an exception leaves the flag unset, so its abort is still reported here.
void on_fault(std::string_view description) {
    if (!terminating) report_panic(description, std::nullopt);
}

[[noreturn]] void on_terminate() {
    // The exchange lets only the first thread that gets here with an exception report it.
    if (const auto exception = std::current_exception(); exception && !terminating.exchange(true)) {
        report_exception(exception);
    }
    previous_terminate();
    // Reached only if the earlier handler returns, which this function must not do.
    std::abort();
}

}  // namespace

void install_panic_hook() {
    set_exception_sink(on_exception);
    // A second call would store `on_terminate` as its own predecessor, and it would then call
    // itself without end.
    previous_terminate = std::set_terminate(on_terminate);
    platform::install_fault_handler(on_fault);
}

void report_panic(std::string_view message, std::optional<std::source_location> location) {
    const std::string text = diagnostics_redact(utf8_lossy(message));
    const std::string place = describe(location);
    const std::string thread = platform::thread_name();
    if (const auto folder = active_logs_folder()) {
        // Taken once, so that the time in the report and the one in its name agree.
        const WallTime now = wall_time();
        const std::string report = fmt::format(
            "{} Crash Report\nTimestamp (UTC): {}\nVersion: {}\nPlatform: {} / {}\nThread: {}\nLocation: {}\n"
            "Message: {}\n\nBacktrace:\n{}\n",
            product::name, rfc3339(now), product::version, platform::os_name(), platform::architecture_name(), thread,
            place, text, utf8_lossy(platform::stack_trace()));
        // Fixed-width fields from year down to second make the order of names the order of time.
        // Reports of the same second share a name.
        const std::string name = fmt::format("{}{}{}", report_prefix, format_utc("%Y%m%d-%H%M%S", now), report_suffix);
        std::ignore = write_file_atomic(*folder / name, report);
    }
    append_log_line("PANIC", fmt::format("thread={} location={} msg={}", thread, place, text));
    std::fputs((text + "\n").c_str(), stderr);
}

std::vector<Path> collect_crash_logs(const Path& folder) {
    std::vector<Path> reports;
    // A folder that is missing or cannot be read counts as one without reports.
    for (const auto& entry : platform::list_folder(folder).value_or(std::vector<platform::FolderEntry>())) {
        const std::string name = platform::path_to_utf8(entry.path.filename());
        if (is_utf8(name) && name.starts_with(report_prefix) && name.ends_with(report_suffix))
            reports.push_back(entry.path);
    }
    std::ranges::sort(reports, std::greater());
    return reports;
}

}  // namespace tessaron
