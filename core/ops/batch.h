#pragma once

#include "base/record.h"
#include "session/core.h"
#include "ssh/prompts.h"

namespace tessaron::ops {

struct BatchExecRequest {
    std::vector<std::string> host_ids;
    std::string command;
    uint64_t concurrency = 5;   ///< hosts at once, used within 1 to 20
    uint64_t timeout_sec = 45;  ///< each host's deadline, used within 5 to 300

    void keys(auto& key) {
        key("hostIds", host_ids, json::required);
        key("command", command, json::required);
        key("concurrency", concurrency);
        key("timeoutSec", timeout_sec);
    }
};

struct BatchHostResult {
    std::string batch_id;
    std::string host_id;
    std::string host_name;
    std::string host_addr;
    std::string group;
    bool ok = false;
    std::optional<int32_t> exit_code;  ///< none unless the command ran to its end
    std::string out;
    std::string err;
    uint64_t duration_ms = 0;
    bool reused_session = false;
    std::optional<std::string> error;

    void keys(auto& key) {
        key("batchId", batch_id);
        key("hostId", host_id);
        key("hostName", host_name);
        key("hostAddr", host_addr);
        key("group", group);
        key("ok", ok);
        key("exitCode", exit_code);
        key("stdout", out);
        key("stderr", err);
        key("durationMs", duration_ms);
        key("reusedSession", reused_session);
        key("error", error);
    }
};

struct BatchExecSummary {
    std::string batch_id;
    std::string command;
    int64_t started_at_ms = 0;
    int64_t finished_at_ms = 0;
    uint64_t total = 0;
    uint64_t succeeded = 0;
    uint64_t failed = 0;
    std::vector<BatchHostResult> results;  ///< in the order of the request

    void keys(auto& key) {
        key("batchId", batch_id);
        key("command", command);
        key("startedAtMs", started_at_ms);
        key("finishedAtMs", finished_at_ms);
        key("total", total);
        key("succeeded", succeeded);
        key("failed", failed);
        key("results", results);
    }
};

using BatchProgressFn = std::function<void(const BatchHostResult&)>;

/// Runs one command on many saved hosts and reports each as it ends. A host's failure is its row, never the call's.
/// A session that the user has open is used and left open; any other is closed before its host is reported.
Task<BatchExecSummary> batch_exec(TessaronCore& core, BatchExecRequest request, BatchProgressFn report,
                                  ssh::HostKeyPromptFn ask_trust);

}  // namespace tessaron::ops
