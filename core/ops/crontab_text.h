#pragma once

#include "base/record.h"

// A crontab as a list of jobs. A job that is switched off stays in the text, as a comment behind a marker.

namespace tessaron::ops {

struct CrontabJob {
    std::string id;        ///< "cron-<index of its line>"; plays no part in writing
    std::string schedule;  ///< five fields or a macro
    std::string command;
    std::string comment;  ///< the comment line directly above it
    bool enabled = true;

    void keys(auto& key) {
        key("id", id, json::required);
        key("schedule", schedule, json::required);
        key("command", command, json::required);
        key("comment", comment);
        key("enabled", enabled);
    }
};

std::vector<CrontabJob> parse_crontab_jobs(std::string_view text);

/// A whole crontab: the jobs, each below the environment assignments and free comments that stood above it in
/// `current`, so that it runs as before. Fails on an invalid job.
Result<std::string> render_crontab_jobs(std::string_view current, std::span<const CrontabJob> jobs);

}  // namespace tessaron::ops
