#include "ops/crontab_text.h"

#include <map>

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

bool is_switched_off_job(std::string_view line) {
    return line.starts_with(disabled_marker) && parse_crontab_line(line.substr(disabled_marker.size()));
}

/// A time field as cron reads it: numbers, `*`, ranges, steps and lists, or names such as `mon-fri` and `jan,jul`.
bool is_time_field(std::string_view field) {
    const bool numeric = field.find_first_not_of("0123456789*/,-") == std::string_view::npos;
    constexpr std::string_view names[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct",
                                          "nov", "dec", "sun", "mon", "tue", "wed", "thu", "fri", "sat"};
    const auto is_name = [&](std::string_view name) {
        return std::ranges::find(names, ascii_lower(name)) != std::end(names);
    };
    bool named = true;
    for (const std::string_view part : split(field, ",")) {
        for (const std::string_view name : split(part, "-")) named = named && is_name(name);
    }
    return numeric || named;
}

/// A job that someone put out of use by hand, as `# 0 5 * * * /opt/old.sh`: a line of its own, and no job's comment.
/// A comment in words is not one, though cron itself would take its first five words for a schedule.
bool is_commented_out_job(std::string_view line) {
    if (!line.starts_with('#')) return false;
    const auto job = parse_crontab_line(line.substr(1));
    if (!job) return false;
    return job->schedule.starts_with('@') || std::ranges::all_of(split_words(job->schedule), is_time_field);
}

/// A comment line that would be read as the comment of a job directly below it.
bool is_comment_of_next_job(std::string_view line) {
    return line.starts_with('#') && !is_switched_off_job(line) && !is_commented_out_job(line);
}

Result<void> validate_crontab_job(const CrontabJob& job) {
    const std::string_view schedule = trim(job.schedule);
    const std::string_view command = trim(job.command);
    if (schedule.empty() || command.empty()) return fail("crontab schedule and command cannot be empty");
    for (const std::string_view field : {schedule, command}) {
        if (field.find_first_of("\r\n") != field.npos) return fail("crontab fields cannot contain newline characters");
    }
    if (schedule.starts_with('@')) {
        if (!is_macro(schedule)) return fail("unsupported cron macro '{}'", schedule);
    } else if (split_words(schedule).size() != time_fields) {
        return fail("cron schedule '{}' must have 5 fields (min hour dom mon dow) or a macro like @daily", schedule);
    }
    // Cron reads the written line, not the fields it was made of: a field with "=" turns it into an assignment, one
    // that starts with "#" into a comment, and a NUL byte is lost on the way to the host.
    const std::string line = fmt::format("{} {}", schedule, command);
    const auto reread = parse_crontab_line(line);
    const bool reads_back = reread && reread->schedule == join_from(split_words(schedule), 0) &&
                            reread->command == command && !line.contains('\0');
    if (!reads_back) return fail("crontab line '{}' would not read back as this job", on_one_line(line));
    return ok();
}

/// A job as its line says it, whatever the spacing.
std::string key_of(std::string_view schedule, std::string_view command) {
    return fmt::format("{}\n{}", join_from(split_words(schedule), 0), trim(command));
}

/// A line that is no job, kept in its place among the jobs: an environment assignment, which applies to the jobs below
/// it, a blank line, or a comment that belongs to no job.
struct KeptLine {
    std::string line;
    size_t jobs_above;
};

struct Layout {
    std::vector<KeptLine> kept;
    std::multimap<std::string, size_t> job_places;  ///< by `key_of`, switched-off jobs included
};

Layout layout_of(std::string_view crontab) {
    Layout layout;
    size_t jobs = 0;
    // A comment directly above a job is that job's own, and is written with it.
    std::optional<std::string_view> comment;
    const auto keep = [&](std::optional<std::string_view> line) {
        if (line) layout.kept.push_back({std::string(*line), jobs});
    };
    for (std::string_view line : split_lines(crontab)) {
        line = trim(line);
        const bool disabled = line.starts_with(disabled_marker);
        if (const auto job = parse_crontab_line(disabled ? line.substr(disabled_marker.size()) : line)) {
            layout.job_places.emplace(key_of(job->schedule, job->command), jobs++);
            comment.reset();
            continue;
        }
        keep(std::exchange(comment, std::nullopt));
        if (is_comment_of_next_job(line)) {
            comment = line;
        } else if (line.empty() || line.starts_with('#') || line.contains('=')) {
            keep(line);
        }
    }
    keep(comment);
    // The line feed that ends the text ends its last line; it is no blank line of its own.
    if (!layout.kept.empty() && layout.kept.back().line.empty() && crontab.ends_with('\n') &&
        layout.kept.back().jobs_above == jobs) {
        layout.kept.pop_back();
    }
    return layout;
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
        comment = !job && is_comment_of_next_job(line) ? trim(line.substr(1)) : "";
    }
    return jobs;
}

Result<std::string> render_crontab_jobs(std::string_view current, std::span<const CrontabJob> jobs) {
    Layout layout = layout_of(current);
    std::string text;
    // Whether the last line written is a comment that a job written directly below would take for its own.
    bool after_free_comment = false;
    auto kept = layout.kept.cbegin();
    const auto keep_above = [&](size_t job_place) {
        for (; kept != layout.kept.cend() && kept->jobs_above <= job_place; ++kept) {
            text += kept->line + '\n';
            after_free_comment = is_comment_of_next_job(kept->line);
        }
    };

    for (const CrontabJob& job : jobs) {
        TRY(validate_crontab_job(job));
        // A job that the crontab did not hold comes under every assignment, as one added at its end would.
        const auto place = layout.job_places.find(key_of(job.schedule, job.command));
        keep_above(place == layout.job_places.end() ? SIZE_MAX : place->second);
        if (place != layout.job_places.end()) layout.job_places.erase(place);

        const std::string comment(trim(on_one_line(job.comment)));
        if (!comment.empty()) {
            // With the usual space, a comment that starts like the marker would read back as a switched-off job, and
            // one that is a job's line as a job put out of use.
            const std::string line = fmt::format("# {}", comment);
            text += (is_comment_of_next_job(line) ? line : "#" + comment) + "\n";
        } else if (after_free_comment) {
            text += '\n';
        }
        after_free_comment = false;
        text += fmt::format("{}{} {}\n", job.enabled ? "" : disabled_marker, trim(job.schedule), trim(job.command));
    }
    keep_above(SIZE_MAX);
    return text;
}

}  // namespace tessaron::ops
