#include "ops/crontab_text.h"

#include <gmock/gmock.h>

namespace tessaron::ops {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

constexpr std::string_view crontab =
    "SHELL=/bin/bash\n"
    "# far above\n"
    "\n"
    "0\t3  * * *   A=1 /opt/backup.sh  --all\r\n"
    "# upper\n"
    "# lower\n"
    "# TESSARON_DISABLED: @Daily  /usr/bin/true\n"
    "@every /bin/unknown\n"
    "* * * * *\n"
    "GREETING = a b c d e\n";

TEST(CrontabText, TellsJobsFromEverythingElse) {
    EXPECT_THAT(parse_crontab_jobs(crontab),
                ElementsAre(FieldsAre("cron-3", "0 3 * * *", "A=1 /opt/backup.sh  --all", "", true),
                            FieldsAre("cron-6", "@Daily", "/usr/bin/true", "lower", false)));
}

TEST(CrontabText, RewritingKeepsAssignmentsAndJobs) {
    auto jobs = parse_crontab_jobs(crontab);
    jobs[0].comment = "one\n* * * * * two";
    const std::string rewritten = render_crontab_jobs(crontab, jobs).value();
    EXPECT_EQ(rewritten,
              "SHELL=/bin/bash\n"
              "# far above\n"
              "\n"
              "# one * * * * * two\n"
              "0 3 * * * A=1 /opt/backup.sh  --all\n"
              "# upper\n"
              "# lower\n"
              "# TESSARON_DISABLED: @Daily /usr/bin/true\n"
              "GREETING = a b c d e\n");
    EXPECT_EQ(render_crontab_jobs(rewritten, parse_crontab_jobs(rewritten)).value(), rewritten);
    EXPECT_EQ(render_crontab_jobs("@daily x\n", {}).value(), "");
}

TEST(CrontabText, AnAssignmentStaysAboveTheJobsThatItWasAbove) {
    constexpr std::string_view interleaved =
        "MAILTO=\"\"\n"
        "0 * * * * /opt/quiet.sh\n"
        "MAILTO=ops\n"
        "0  3 * * * /opt/report.sh\n";
    auto jobs = parse_crontab_jobs(interleaved);
    jobs[0].enabled = false;
    jobs.push_back({.schedule = "@daily", .command = "/opt/new.sh"});
    EXPECT_EQ(render_crontab_jobs(interleaved, jobs).value(),
              "MAILTO=\"\"\n"
              "# TESSARON_DISABLED: 0 * * * * /opt/quiet.sh\n"
              "MAILTO=ops\n"
              "0 3 * * * /opt/report.sh\n"
              "@daily /opt/new.sh\n");
    // With the jobs below it gone, it applies to no job that stood above it.
    EXPECT_EQ(render_crontab_jobs(interleaved, std::span(jobs).first(1)).value(),
              "MAILTO=\"\"\n"
              "# TESSARON_DISABLED: 0 * * * * /opt/quiet.sh\n"
              "MAILTO=ops\n");
}

TEST(CrontabText, ACommentStaysAComment) {
    for (const std::string_view comment :
         {"TESSARON_DISABLED: * * * * * /tmp/x", "TESSARON_DISABLED: @reboot /tmp/x", "TESSARON_DISABLED: no job"}) {
        const CrontabJob jobs[] = {{.schedule = "@daily", .command = "/opt/a.sh", .comment = std::string(comment)}};
        const std::string text = render_crontab_jobs("", jobs).value();
        EXPECT_THAT(parse_crontab_jobs(text), ElementsAre(FieldsAre("cron-1", "@daily", "/opt/a.sh", comment, true)))
            << text;
        EXPECT_EQ(render_crontab_jobs(text, parse_crontab_jobs(text)).value(), text);
    }
}

TEST(CrontabText, JobsSavedBackUnchangedLeaveTheTextAsItWas) {
    for (const std::string_view text : {
             "MAILTO=ops\n0 3 * * * /opt/report.sh\n",
             "# m h dom mon dow command\n\n# nightly report\n0 3 * * * /opt/report.sh\n\n@daily /opt/rotate.sh\n",
             "# Run the backup every night at three\n0 3 * * * /opt/backup.sh\n",
             "*/5 * * * 1-5 /opt/poll.sh\n# 30 2 * * mon-fri /opt/old.sh\n# a note at the end\n",
             "",
         }) {
        EXPECT_EQ(render_crontab_jobs(text, parse_crontab_jobs(text)).value(), text);
    }
}

TEST(CrontabText, AJobPutOutOfUseByHandIsNoJobsCommentAndOutlivesTheJobBelowIt) {
    constexpr std::string_view text = "# 30 2 * * mon-fri /opt/old.sh\n0 3 * * * /opt/report.sh\n@daily /opt/keep.sh\n";
    const auto jobs = parse_crontab_jobs(text);
    EXPECT_THAT(jobs, ElementsAre(FieldsAre("cron-1", "0 3 * * *", "/opt/report.sh", "", true),
                                  FieldsAre("cron-2", "@daily", "/opt/keep.sh", "", true)));
    EXPECT_EQ(render_crontab_jobs(text, std::span(jobs).last(1)).value(),
              "# 30 2 * * mon-fri /opt/old.sh\n@daily /opt/keep.sh\n");
    // A free comment that lost the job below it does not become the next job's comment.
    constexpr std::string_view noted = "# about a\n\n0 1 * * * /opt/a.sh\n# about nothing\n";
    auto more = parse_crontab_jobs(noted);
    more.push_back({.schedule = "@hourly", .command = "/opt/b.sh"});
    const std::string written = render_crontab_jobs(noted, more).value();
    EXPECT_EQ(written, "# about a\n\n0 1 * * * /opt/a.sh\n# about nothing\n\n@hourly /opt/b.sh\n");
    EXPECT_THAT(parse_crontab_jobs(written), ElementsAre(FieldsAre("cron-2", "0 1 * * *", "/opt/a.sh", "", true),
                                                         FieldsAre("cron-5", "@hourly", "/opt/b.sh", "", true)));
}

TEST(CrontabText, RefusesInvalidJobs) {
    using namespace std::literals;
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"@daily", " ", "crontab schedule and command cannot be empty"},
        {"@daily", "a\nb", "crontab fields cannot contain newline characters"},
        {" @often ", "a", "unsupported cron macro '@often'"},
        {"* * * *", "a", "cron schedule '* * * *' must have 5 fields (min hour dom mon dow) or a macro like @daily"},
        // Lines that cron would read as something else than the job shown.
        {"PATH=/tmp/x * * * *", "/bin/true",
         "crontab line 'PATH=/tmp/x * * * * /bin/true' would not read back as this job"},
        {"#0 3 * * *", "/opt/backup.sh", "crontab line '#0 3 * * * /opt/backup.sh' would not read back as this job"},
        {"@daily", "rm -f /tmp/a\0b"sv, "crontab line '@daily rm -f /tmp/a b' would not read back as this job"},
    };
    for (const auto& [schedule, command, error] : cases) {
        const CrontabJob jobs[] = {{.schedule = std::string(schedule), .command = std::string(command)}};
        const auto text = render_crontab_jobs("", jobs);
        EXPECT_EQ(text ? "accepted" : text.error().chain(), error) << schedule;
    }
}

}  // namespace
}  // namespace tessaron::ops
