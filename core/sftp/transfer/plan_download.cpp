#include "base/async.h"
#include "platform/file_system.h"
#include "sftp/local_names.h"
#include "sftp/remote_files.h"
#include "sftp/remote_path.h"
#include "sftp/transfer/plan.h"
#include "sftp/tree_walk.h"

namespace tessaron::sftp {
namespace {

struct Folder {
    std::string remote;
    Path local;
    size_t depth = 0;
};

struct DownloadPlan {
    std::vector<Path> folders;
    std::vector<PlannedFile> files;
};

Task<DownloadPlan> plan_tree(Client& client, Folder root) {
    TreeWalk walk(client, "SFTP");
    DownloadPlan plan{{root.local}};
    for (std::vector<Folder> work{std::move(root)}; !work.empty();) {
        const Folder folder = std::move(work.back());
        work.pop_back();
        const auto entries = CO_TRY(co_await walk.enter(folder.remote, folder.depth));
        if (!entries) continue;
        for (const NamedEntry& entry : *entries) {
            Path local = CO_TRY(ensure_within_dir(folder.local, entry.name));
            std::string remote = join_remote_path(folder.remote, entry.name);
            if (entry.attributes.kind() == EntryKind::regular) {
                plan.files.push_back({std::move(local), std::move(remote), entry.attributes.size.value_or(0)});
            } else if (entry.attributes.is_directory()) {
                plan.folders.push_back(local);
                work.push_back({std::move(remote), std::move(local), folder.depth + 1});
            }
        }
    }
    co_return plan;
}

Task<DownloadPlan> collect_download_plan(Client& client, const std::string& remote_path, const Path& local_dir,
                                         bool is_dir) {
    Path local = CO_TRY(ensure_within_dir(local_dir, remote_name(remote_path)));
    if (is_dir) co_return co_await plan_tree(client, {remote_path, std::move(local)});

    const Attributes attributes = CO_TRY(co_await client.stat(remote_path));
    CO_TRY(refuse_fifo(attributes, remote_path));
    co_return DownloadPlan{{local_dir}, {{std::move(local), remote_path, attributes.size.value_or(0)}}};
}

Result<void> create_local_folders(const std::vector<Path>& folders) {
    for (const Path& folder : folders) TRY(platform::create_folders(folder));
    return ok();
}

}  // namespace

Task<std::vector<PlannedFile>> plan_download(Client& client, const std::string& remote_path, const Path& local_dir,
                                             bool is_dir) {
    DownloadPlan plan = CO_TRY(co_await collect_download_plan(client, remote_path, local_dir, is_dir));
    CO_TRY(co_await blocking([&] { return create_local_folders(plan.folders); }));
    co_return std::move(plan.files);
}

Task<std::string> resolve_download_source(RemoteFiles& files, std::string_view remote_path) {
    std::string source = CO_TRY(co_await resolve_remote_path(files, remote_path));
    if (source == "/") co_return fail("refusing to download entire root directory '/'");
    co_return source;
}

Task<std::vector<PlannedFile>> survey_download(RemoteFiles& files, std::string remote_path, Path local_dir,
                                               bool is_dir) {
    remote_path = CO_TRY(co_await resolve_download_source(files, remote_path));
    const ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
    DownloadPlan plan = CO_TRY(co_await collect_download_plan(*client, remote_path, local_dir, is_dir));
    co_return std::move(plan.files);
}

}  // namespace tessaron::sftp
