#pragma once

#include <map>

#include "base/job.h"
#include "base/semaphore.h"
#include "sftp/protocol/client.h"
#include "sftp/transfer/limits.h"
#include "sftp/transfer/partial_file.h"
#include "sftp/transfer/plan.h"
#include "sftp/transfer/rate_limiter.h"
#include "sftp/transfer/task.h"

namespace tessaron::sftp {

class Transfer;
struct PlannedFile;
struct RemoteFiles;
struct TransferRequest;

/// Says which of a request's files may move. Without one they all do.
using FileFilter = std::function<bool(const PlannedFile&)>;

/// The transfer queue of the process, usable from any thread. Each file is a job of its own; jobs start in the order
/// they were asked for, and those for one destination run one after another.
class SftpService {
public:
    using TaskIds = std::vector<std::string>;

    /// `load_limits` reads the settings, once for each request. `partials_file` keeps what is known of partial files
    /// from one run to the next; an empty path keeps it in memory.
    SftpService(std::function<TransferLimits()> load_limits, Path partials_file);

    // Both return when every file has been reported as queued. After an error nothing has been reported.
    Task<TaskIds> start_upload(RemoteFiles& files, std::vector<std::string> local_paths, std::string remote_dir,
                               TransferProgressSink sink, FileFilter filter = {}, SourceCheck check = {});
    Task<TaskIds> start_download(RemoteFiles& files, std::string remote_path, std::string local_dir, bool is_dir,
                                 TransferProgressSink sink, FileFilter filter = {});

    void cancel_transfer(const std::string& task_id);
    void cancel_session_transfers(std::string_view session_id);
    /// False when the task is unknown or has ended.
    bool pause_transfer(const std::string& task_id) { return set_paused(task_id, true); }
    bool resume_transfer(const std::string& task_id) { return set_paused(task_id, false); }

    /// Waits until no job is left.
    Task<void> wait_idle() const { return jobs_.wait(); }

private:
    struct Destination {
        Semaphore turn;
        size_t jobs = 0;
    };

    struct State {
        std::map<std::string, std::shared_ptr<Transfer>> transfers;
        std::map<std::string, Destination> destinations;
        size_t concurrency = 0;
        std::shared_ptr<Semaphore> permits;
    };

    using Request = std::shared_ptr<const TransferRequest>;

    Request request(RemoteFiles& files, TransferDirection direction, ClientPtr client, TransferProgressSink sink,
                    SourceCheck check = {});
    Task<std::vector<PlannedFile>> plan_as_task(const Request& request, PlannedFile folder,
                                                Task<std::vector<PlannedFile>> walk);
    Result<TaskIds> enqueue(const Request& request, std::string_view server, std::vector<PlannedFile> files);
    std::shared_ptr<Semaphore> permits_for(size_t concurrency);
    void start(std::shared_ptr<Transfer> transfer, std::string destination, std::shared_ptr<Semaphore> permits);
    void forget(const std::string& task_id, const std::string& destination);
    std::shared_ptr<Transfer> find(const std::string& task_id);
    bool set_paused(const std::string& task_id, bool paused);

    const std::function<TransferLimits()> load_limits_;
    const Strand queue_strand_;  ///< Where jobs wait for their turn, which keeps them in order.
    TransferRateLimiter rate_limiter_;
    PartialRecords partials_;
    Guarded<State> state_;
    JobSet jobs_;
};

}  // namespace tessaron::sftp
