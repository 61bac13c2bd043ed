/*
 * Turns audit entries into CSV text, one line for each entry below a fixed header. The time is
 * written as UTC, and every other cell passes through the same quoting, which also keeps line
 * breaks and formulas out.
 */
#include "mcp/audit_csv.h"

#include <algorithm>
#include <chrono>

#include "base/text.h"

namespace tessaron::mcp {
namespace {

// The columns stand in the order in which audit_csv writes its cells, so the two must change
// together.
constexpr std::string_view header =
    "\xEF\xBB\xBF"
    "timestamp_utc,client,host,tool,risk,decision,approval_scope,ok,duration_ms,summary,error,entry_hash\n";

std::string csv_quote_field(std::string text) {
    std::ranges::replace_if(text, [](char c) { return c == '\r' || c == '\n'; }, ' ');
    // Leading blanks do not hide a formula: "  =1+1" becomes "'  =1+1". A plain "-5" gets the
    // apostrophe too.
    if (trim_start(text).find_first_of("=+-@") == 0) text.insert(0, 1, '\'');
    if (text.find_first_of(",\"") == std::string::npos) return text;
    // Quotes are doubled inside the added pair, so a,"b" becomes "a,""b""".
    return '"' + replace_all(text, "\"", "\"\"") + '"';
}

/// A stored time may lie far outside the system clock's range, so this counts in milliseconds throughout.
std::string date_time(int64_t timestamp_ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(timestamp_ms)};
    // Times that the calendar type cannot hold are written as the bare number of milliseconds.
    if (time < sys_days(year::min() / 1 / 1) || time >= sys_days(year::max() / 1 / 1)) {
        return fmt::to_string(timestamp_ms);
    }
    // Rounding down rather than towards zero keeps times before 1970 right: -1 ms is 23:59:59.999
    // on 1969-12-31.
    const year_month_day date(floor<days>(time));
    const hh_mm_ss clock(time - floor<days>(time));
    const int number = static_cast<int>(date.year());
    const auto millis = clock.subseconds().count();
    // Zero gives 1970-01-01T00:00:00+00:00, without a fraction. Years outside four digits carry a
    // sign, as in +10000 or -0005.
    return fmt::format("{}-{:02}-{:02}T{:02}:{:02}:{:02}{}+00:00",
                       number < 0 || number > 9999 ? fmt::format("{:+05}", number) : fmt::format("{:04}", number),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), clock.hours().count(),
                       clock.minutes().count(), clock.seconds().count(), millis ? fmt::format(".{:03}", millis) : "");
}

}  // namespace

std::string audit_csv(std::span<const McpAuditEntry> entries) {
    std::string csv(header);
    for (const McpAuditEntry& entry : entries) {
        csv += date_time(entry.timestamp_ms);
        for (const std::string& cell :
             {entry.client_name, entry.host_label, entry.tool, entry.risk_level, entry.decision,
              entry.approval_scope.value_or(""), fmt::to_string(entry.ok), fmt::to_string(entry.duration_ms),
              entry.summary, entry.error.value_or(""), entry.entry_hash}) {
            csv += ',' + csv_quote_field(cell);
        }
        csv += '\n';
    }
    return csv;
}

}  // namespace tessaron::mcp
