#include "base/async.h"
#include "platform/file_system.h"
#include "sftp/local_names.h"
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

Task<void> create_local_folder(const Path& folder) {
    CO_TRY(co_await blocking([&] { return platform::create_folders(folder); }));
    co_return ok();
}

Task<std::vector<PlannedFile>> plan_tree(Client& client, Folder root) {
    CO_TRY(co_await create_local_folder(root.local));
    TreeWalk walk(client, "SFTP");
    std::vector<PlannedFile> files;
    for (std::vector<Folder> work{std::move(root)}; !work.empty();) {
        const Folder folder = std::move(work.back());
        work.pop_back();
        const auto entries = CO_TRY(co_await walk.enter(folder.remote, folder.depth));
        if (!entries) continue;
        for (const NamedEntry& entry : *entries) {
            Path local = CO_TRY(ensure_within_dir(folder.local, entry.name));
            std::string remote = join_remote_path(folder.remote, entry.name);
            if (entry.attributes.kind() == EntryKind::regular) {
                files.push_back({std::move(local), std::move(remote), entry.attributes.size.value_or(0)});
            } else if (entry.attributes.is_directory()) {
                CO_TRY(co_await create_local_folder(local));
                work.push_back({std::move(remote), std::move(local), folder.depth + 1});
            }
        }
    }
    co_return files;
}

}  // namespace

Task<std::vector<PlannedFile>> plan_download(Client& client, const std::string& remote_path, const Path& local_dir,
                                             bool is_dir) {
    CO_TRY(co_await create_local_folder(local_dir));
    Path local = CO_TRY(ensure_within_dir(local_dir, remote_name(remote_path)));
    if (is_dir) co_return co_await plan_tree(client, {remote_path, std::move(local)});

    const Attributes attributes = CO_TRY(co_await client.stat(remote_path));
    CO_TRY(refuse_fifo(attributes, remote_path));
    co_return std::vector<PlannedFile>{{std::move(local), remote_path, attributes.size.value_or(0)}};
}

}  // namespace tessaron::sftp
