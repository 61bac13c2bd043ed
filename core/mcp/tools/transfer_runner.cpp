#include "mcp/tools/transfer_runner.h"

#include "base/async.h"
#include "session/core.h"

namespace tessaron::mcp {
namespace {

using sftp::TransferStatus;

constexpr std::chrono::seconds transfer_limit = 600s;

/// Shared with the jobs, which may outlast the call.
struct EndedTasks {
    Condition condition;
    std::map<std::string, sftp::TransferTask> by_id;
};

bool has_ended(const sftp::TransferTask& task) {
    using enum TransferStatus;
    return task.status == completed || task.status == failed || task.status == cancelled;
}

}  // namespace

Task<json::Object> run_mcp_file_transfer(McpService& service, TransferStarter start) {
    const auto ended = std::make_shared<EndedTasks>();
    const auto sink = [ended, show = service.sinks.transfer_progress](const sftp::TransferTask& task) {
        if (show) show(task);
        if (has_ended(task)) ended->condition.update([&] { ended->by_id.emplace(task.task_id, task); });
    };
    const auto ids = CO_TRY(co_await start(sink));

    const auto waited = co_await with_timeout(
        transfer_limit,
        // Other tasks end here too, such as the walk through a folder.
        ended->condition.wait_until(
            [&] { return std::ranges::all_of(ids, [&](const auto& id) { return ended->by_id.contains(id); }); }),
        fmt::format("SFTP transfer timed out after {}s", transfer_limit.count()));
    if (!waited) {
        for (const std::string& id : ids) service.core.transfers().cancel_transfer(id);
        co_return fail(waited.error());
    }

    std::vector<sftp::TransferTask> tasks;
    for (const std::string& id : ids) tasks.push_back(ended->by_id.at(id));
    const size_t completed = std::ranges::count(tasks, TransferStatus::completed, &sftp::TransferTask::status);
    co_return json::Object{
        {"completed", completed}, {"failed", tasks.size() - completed}, {"tasks", json::to_value(tasks)}};
}

}  // namespace tessaron::mcp
