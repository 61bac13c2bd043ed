#include "sftp/transfer/service.h"

#include "base/async.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "sftp/remote_files.h"
#include "sftp/remote_path.h"
#include "sftp/transfer/partial_file.h"
#include "sftp/transfer/transfer.h"

namespace tessaron::sftp {
namespace {

/// What a job must have to itself. A file that is named like another's partial file shares that one's key.
std::string destination_key(TransferDirection direction, std::string_view server, const PlannedFile& file) {
    std::string key = direction == TransferDirection::upload ? fmt::format("{} {}", server, file.remote)
                                                             : platform::path_to_utf8(file.local.lexically_normal());
    if (key.ends_with(partial_suffix)) key.resize(key.size() - partial_suffix.size());
    return key;
}

/// The request's client while it is open, and then the session's current one: a channel given up on, as one whose
/// server waits in the open of a named pipe, takes none of the files after it along.
Task<ClientPtr> client_for(const TransferRequest& request) {
    if (request.client->is_open() || !request.clients) co_return request.client;
    co_return co_await request.clients();
}

Task<void> run_in_turn(Transfer& transfer, Semaphore& destination, Semaphore& permits) {
    const Semaphore::Permit turn = CO_TRY(co_await destination.acquire());
    const Semaphore::Permit permit = CO_TRY(co_await permits.acquire());
    const auto job = transfer.request().direction == TransferDirection::upload ? run_upload_job : run_download_job;
    // A job whose channel closed under it, for another file's sake or its own, is tried once more on a fresh one: it
    // goes on from what it kept, where that is proven to be the source's.
    for (int attempt = 1;; ++attempt) {
        if (transfer.control().is_cancelled()) co_return fail(CoreError::cancelled());
        const ClientPtr client = CO_TRY(co_await client_for(transfer.request()));
        transfer.use_client(client);
        Result<void> outcome = co_await run_on(client->strand(), job(transfer));
        if (outcome || attempt == 2 || !is_transient_sftp_error(outcome.error()) || client->is_open()) {
            co_return outcome;
        }
    }
}

}  // namespace

SftpService::SftpService(std::function<TransferLimits()> load_limits, Path partials_file)
    : load_limits_(std::move(load_limits)), queue_strand_(new_strand()), partials_(std::move(partials_file)) {}

Task<SftpService::TaskIds> SftpService::start_upload(RemoteFiles& files, std::vector<std::string> local_paths,
                                                     std::string remote_dir, TransferProgressSink sink,
                                                     FileFilter filter, SourceCheck check) {
    remote_dir = CO_TRY(co_await resolve_remote_path(files, remote_dir));
    const ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
    const Request shared = request(files, TransferDirection::upload, client, std::move(sink), std::move(check));
    const auto first_folder = co_await blocking([&]() -> std::optional<Path> {
        for (const std::string& given : local_paths) {
            const Path path = platform::path_from_utf8(given);
            const auto status = platform::file_status(path, platform::Links::no_follow);
            if (status && status->is_directory()) return path;
        }
        return std::nullopt;
    });
    Task<std::vector<PlannedFile>> walk = plan_upload(*client, local_paths, remote_dir);
    // Statements, not a `?:` that awaits in each branch around a temporary: compilers have freed those wrongly.
    Result<std::vector<PlannedFile>> planned;
    if (first_folder) {
        PlannedFile root{*first_folder, remote_dir};
        planned = co_await plan_as_task(shared, std::move(root), std::move(walk));
    } else {
        planned = co_await std::move(walk);
    }
    std::vector<PlannedFile> plan = CO_TRY(std::move(planned));
    if (filter) std::erase_if(plan, std::not_fn(filter));
    co_return enqueue(shared, files.server, std::move(plan));
}

Task<SftpService::TaskIds> SftpService::start_download(RemoteFiles& files, std::string remote_path,
                                                       std::string local_dir, bool is_dir, TransferProgressSink sink,
                                                       FileFilter filter) {
    remote_path = CO_TRY(co_await resolve_download_source(files, remote_path));
    const ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
    const Request shared = request(files, TransferDirection::download, client, std::move(sink));
    const Path folder = platform::path_from_utf8(local_dir);
    Task<std::vector<PlannedFile>> walk = plan_download(*client, remote_path, folder, is_dir);
    Result<std::vector<PlannedFile>> planned;
    if (is_dir) {
        PlannedFile root{folder / platform::path_from_utf8(std::string(remote_name(remote_path))), remote_path};
        planned = co_await plan_as_task(shared, std::move(root), std::move(walk));
    } else {
        planned = co_await std::move(walk);
    }
    std::vector<PlannedFile> plan = CO_TRY(std::move(planned));
    if (filter) std::erase_if(plan, std::not_fn(filter));
    co_return enqueue(shared, files.server, std::move(plan));
}

SftpService::Request SftpService::request(RemoteFiles& files, TransferDirection direction, ClientPtr client,
                                          TransferProgressSink sink, SourceCheck check) {
    return std::make_shared<const TransferRequest>(
        TransferRequest{files.session_id, files.server, direction, std::move(client), files.slot.source(),
                        load_limits_(), std::move(sink), rate_limiter_, partials_, files.digest, std::move(check)});
}

/// A walk through folders may take long, and meet without end: it is a task of its own, reported at once and
/// cancelled like the others. It ends "completed" once its files are planned.
Task<std::vector<PlannedFile>> SftpService::plan_as_task(const Request& request, PlannedFile folder,
                                                         Task<std::vector<PlannedFile>> walk) {
    const auto planning = std::make_shared<Transfer>(request, std::move(folder));
    state_.lock()->transfers.emplace(planning->id(), planning);
    planning->report(TransferStatus::queued);
    planning->report(TransferStatus::running);
    Result<std::vector<PlannedFile>> plan = co_await until(planning->control().wait_cancelled(), std::move(walk));
    // Wherever the walk was when it was cancelled, that is all there is to say.
    if (!plan && planning->control().is_cancelled()) plan = fail(CoreError::cancelled());
    state_.lock()->transfers.erase(planning->id());
    planning->report_end(plan ? ok() : Result<void>(fail(plan.error())));
    co_return plan;
}

Result<SftpService::TaskIds> SftpService::enqueue(const Request& shared, std::string_view server,
                                                  std::vector<PlannedFile> files) {
    if (state_.lock()->transfers.size() + files.size() > most_queued_files) return too_many_files();
    // A leftover partial file among the sources goes last, or the file beside it would be resumed from it.
    std::ranges::stable_partition(files,
                                  [](const PlannedFile& file) { return !file.remote.ends_with(partial_suffix); });

    const std::shared_ptr<Semaphore> permits = permits_for(shared->limits.concurrency);
    TaskIds ids;
    for (PlannedFile& file : files) {
        std::string destination = destination_key(shared->direction, server, file);
        auto transfer = std::make_shared<Transfer>(shared, std::move(file));
        ids.push_back(transfer->id());
        start(std::move(transfer), std::move(destination), permits);
    }
    return ids;
}

/// A changed setting applies to new requests; jobs that exist keep the semaphore they have.
std::shared_ptr<Semaphore> SftpService::permits_for(size_t concurrency) {
    const auto state = state_.lock();
    if (std::exchange(state->concurrency, concurrency) != concurrency) {
        state->permits = std::make_shared<Semaphore>(concurrency);
    }
    return state->permits;
}

void SftpService::start(std::shared_ptr<Transfer> transfer, std::string destination,
                        std::shared_ptr<Semaphore> permits) {
    Semaphore* turn = nullptr;
    {
        const auto state = state_.lock();
        state->transfers.emplace(transfer->id(), transfer);
        Destination& entry = state->destinations[destination];
        ++entry.jobs;
        turn = &entry.turn;
    }
    transfer->report(TransferStatus::queued);
    transfer->control().attach(jobs_.start(queue_strand_, [=, this]() -> Async<> {
        const Result<void> outcome = co_await run_in_turn(*transfer, *turn, *permits);
        forget(transfer->id(), destination);
        transfer->report_end(outcome);
    }));
}

void SftpService::forget(const std::string& task_id, const std::string& destination) {
    const auto state = state_.lock();
    state->transfers.erase(task_id);
    if (--state->destinations.at(destination).jobs == 0) state->destinations.erase(destination);
}

std::shared_ptr<Transfer> SftpService::find(const std::string& task_id) {
    const auto state = state_.lock();
    const auto found = state->transfers.find(task_id);
    return found == state->transfers.end() ? nullptr : found->second;
}

void SftpService::cancel_transfer(const std::string& task_id) {
    if (const auto transfer = find(task_id)) transfer->control().cancel();
}

void SftpService::cancel_session_transfers(std::string_view session_id) {
    const auto state = state_.lock();
    for (const auto& [id, transfer] : state->transfers) {
        if (transfer->request().session_id == session_id) transfer->control().cancel();
    }
}

bool SftpService::set_paused(const std::string& task_id, bool paused) {
    const auto transfer = find(task_id);
    if (transfer) transfer->control().set_paused(paused);
    return transfer != nullptr;
}

}  // namespace tessaron::sftp
