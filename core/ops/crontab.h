#pragma once

#include "ops/crontab_text.h"
#include "session/core.h"

namespace tessaron::ops {

/// The jobs of the session's user; none when there is no crontab.
Task<std::vector<CrontabJob>> list_crontab_jobs_core(TessaronCore& core, std::string session_id);

/// Replaces the user's jobs, leaving a backup of the old crontab on the host, and gives them as read back. When the
/// old crontab cannot be read faithfully, nothing is installed.
Task<std::vector<CrontabJob>> save_crontab_jobs(TessaronCore& core, std::string session_id,
                                                std::vector<CrontabJob> jobs);

}  // namespace tessaron::ops
