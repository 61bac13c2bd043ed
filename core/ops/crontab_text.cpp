#include "ops/crontab_text.h"

#include "ops/words.h"

namespace tessaron::ops {
namespace {

constexpr std::string_view disabled_marker = "# TESSARON_DISABLED: ";
constexpr size_t time_fields = 5;

bool is_macro(std::string_view word) {
    constexpr std::string_view macros[] = {"@reboot", "@yearly", "@annually", "@monthly",
                                           "@weekly", "@daily",  "@midnight", "@hourly"};
    return std::ranges::find(macros, ascii_lower(word)) != std::end(macros);
}

/// The schedule and the command of a line, if it is a job.
std::optional<CrontabJob> parse_crontab_line(std::string_view line) {
    line = trim(line);
    Words words = split_words(line);
    const size_t fields = line.starts_with('@') ? 1 : time_fields;
    if (line.starts_with('#') || words.size() <= fields) return std::nullopt;
    const std::string_view command = line.substr(words[fields].data() - line.data());
    words.resize(fields);
    const std::string schedule = join_from(words, 0);
    if (line.starts_with('@') ? !is_macro(schedule) : schedule.contains('=')) return std::nullopt;
    return CrontabJob{.schedule = schedule, .command = std::string(command)};
}

Result<void> validate_crontab_job(const CrontabJob& job) {
    const std::string_view schedule = trim(job.schedule);
    const std::string_view command = trim(job.command);
    if (schedule.empty() || command.empty()) return fail("crontab schedule and command cannot be empty");
    for (const std::string_view field : {schedule, command}) {
        if (field.find_first_of("\r\n") != field.npos) return fail("crontab fields cannot contain newline characters");
    }
    if (schedule.starts_with('@')) return is_macro(schedule) ? ok() : fail("unsupported cron macro '{}'", schedule);
    if (split_words(schedule).size() == time_fields) return ok();
    return fail("cron schedule '{}' must have 5 fields (min hour dom mon dow) or a macro like @daily", schedule);
}

std::string assignments_of(std::string_view crontab) {
    std::string assignments;
    for (std::string_view line : split_lines(crontab)) {
        line = trim(line);
        if (line.starts_with('#') || !line.contains('=') || parse_crontab_line(line)) continue;
        assignments += fmt::format("{}\n", line);
    }
    return assignments;
}

}  // namespace

std::vector<CrontabJob> parse_crontab_jobs(std::string_view text) {
    std::vector<CrontabJob> jobs;
    std::string_view comment;
    const auto lines = split_lines(text);
    for (size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = trim(lines[index]);
        const bool disabled = line.starts_with(disabled_marker);
        auto job = parse_crontab_line(disabled ? line.substr(disabled_marker.size()) : line);
        if (job) {
            job->id = fmt::format("cron-{}", index);
            job->comment = comment;
            job->enabled = !disabled;
            jobs.push_back(*job);
        }
        comment = !job && line.starts_with('#') ? trim(line.substr(1)) : "";
    }
    return jobs;
}

Result<std::string> render_crontab_jobs(std::string_view current, std::span<const CrontabJob> jobs) {
    std::string text = assignments_of(current);
    if (!text.empty() && !jobs.empty()) text += '\n';
    for (const CrontabJob& job : jobs) {
        TRY(validate_crontab_job(job));
        const std::string comment = on_one_line(job.comment);
        if (!is_blank(comment)) text += fmt::format("# {}\n", trim(comment));
        text += fmt::format("{}{} {}\n", job.enabled ? "" : disabled_marker, trim(job.schedule), trim(job.command));
    }
    return text;
}

}  // namespace tessaron::ops
