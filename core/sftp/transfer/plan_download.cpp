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
    /// What the folders down to it, itself included, let others use.
    uint32_t reach = 0777;
};

/// The local folders that a download made as its walk met them. A walk that fails takes away those that still hold
/// nothing, the deepest first; a survey makes none.
class MadeFolders {
public:
    explicit MadeFolders(bool make) : make_(make) {}

    /// Makes the folder where none is, with its missing parents. What is there must be a folder, not a link: what the
    /// download writes would land behind one. `given` folders, which the user chose, may lie behind links.
    Task<void> meet(const Path& folder, bool given = false, uint32_t permissions = 0777) {
        if (!make_) co_return ok();
        co_return co_await blocking([&] { return make(folder, given, permissions); });
    }

    /// Where the system finds a folder met, for its jobs to find it there again; nothing for a survey.
    Task<Path> resolved(const Path& folder) {
        if (!make_) co_return Path();
        co_return co_await blocking([&] { return platform::canonical_path(folder).value_or(Path()); });
    }

    /// After a failure.
    Task<void> remove_empty() {
        co_await blocking([&] {
            for (auto folder = made_.rbegin(); folder != made_.rend(); ++folder) {
                std::ignore = platform::remove_empty_folder(*folder);
            }
        });
        co_return ok();
    }

private:
    Result<void> make(const Path& folder, bool given, uint32_t permissions) {
        const auto status = platform::file_status(folder, given ? platform::Links::follow : platform::Links::no_follow);
        if (status && status->is_directory()) return ok();
        if (status && status->is_symlink()) return fail("refusing to download into '{}': it is a link", folder);
        if (!status && folder.has_parent_path() && folder.parent_path() != folder)
            TRY(make(folder.parent_path(), true, 0777));
        if (const auto created = platform::create_folder(folder, platform::Access::usual, permissions); !created) {
            return with_context(std::move(created), "failed creating local directory '{}'", folder);
        }
        made_.push_back(folder);
        return ok();
    }

    const bool make_;
    std::vector<Path> made_;
};

/// A copy of a folder is as closed as the folder from its creation: a private folder may hold files that others could
/// read but for it. The user may always enter and change it, and the server never lets others put things in it; one
/// that tells no permissions gets a folder of the user's alone.
uint32_t copy_permissions(const Attributes& folder) {
    return (folder.permissions.value_or(0700) & 0755) | 0700;
}

Task<std::vector<PlannedFile>> plan_tree(Client& client, Folder root, MadeFolders& folders_made) {
    TreeWalk walk(client, "SFTP");
    const std::string named = root.remote;
    const Attributes top = CO_TRY(co_await client.stat(root.remote));
    CO_TRY(co_await folders_made.meet(root.local, false, copy_permissions(top)));
    // A folder whose permissions the server does not tell is taken as closed.
    root.reach = reach_within(0777, top.permissions.value_or(0700));
    std::vector<PlannedFile> files;
    size_t folders = 0;
    for (std::vector<Folder> work{std::move(root)}; !work.empty();) {
        const Folder folder = std::move(work.back());
        work.pop_back();
        const auto entries = CO_TRY(co_await walk.enter(folder.remote, folder.depth));
        if (!entries) continue;
        const std::string listed_at = *walk.canonical(folder.remote);
        const Path made_at = CO_TRY(co_await folders_made.resolved(folder.local));
        for (const NamedEntry& entry : *entries) {
            Path local = CO_TRY(ensure_within_dir(folder.local, entry.name));
            std::string remote = join_remote_path(folder.remote, entry.name);
            if (entry.attributes.kind() == EntryKind::regular) {
                files.push_back({std::move(local),
                                 std::move(remote),
                                 entry.attributes.size.value_or(0),
                                 {},
                                 listed_at,
                                 made_at,
                                 folder.reach,
                                 named});
                if (files.size() + folders > most_queued_files) co_return too_many_entries();
            } else if (entry.attributes.is_directory()) {
                if (files.size() + ++folders > most_queued_files) co_return too_many_entries();
                CO_TRY(co_await folders_made.meet(local, false, copy_permissions(entry.attributes)));
                work.push_back({std::move(remote), std::move(local), folder.depth + 1,
                                reach_within(folder.reach, entry.attributes.permissions.value_or(0700))});
            } else if (!entry.attributes.is_symlink() && entry.attributes.kind() != EntryKind::unknown) {
                std::string reason = skip_reason(shown_path(remote));
                files.push_back({std::move(local), std::move(remote), 0, std::move(reason)});
                if (files.size() + folders > most_queued_files) co_return too_many_entries();
            }
        }
    }
    co_return files;
}

Task<std::vector<PlannedFile>> plan(Client& client, const std::string& remote_path, const Path& local_dir, bool is_dir,
                                    MadeFolders& folders_made) {
    CO_TRY(co_await folders_made.meet(local_dir, true));
    Path local = CO_TRY(ensure_within_dir(local_dir, remote_name(remote_path)));
    if (is_dir) co_return co_await plan_tree(client, {remote_path, std::move(local)}, folders_made);

    const Attributes attributes = CO_TRY(co_await client.stat(remote_path));
    CO_TRY(refuse_fifo(attributes, remote_path));
    co_return std::vector<PlannedFile>{{std::move(local), remote_path, attributes.size.value_or(0)}};
}

Task<std::vector<PlannedFile>> collect_download_plan(Client& client, const std::string& remote_path,
                                                     const Path& local_dir, bool is_dir, bool make_folders) {
    MadeFolders folders_made(make_folders);
    Result<std::vector<PlannedFile>> planned = co_await plan(client, remote_path, local_dir, is_dir, folders_made);
    if (!planned) co_await shielded(folders_made.remove_empty());
    co_return planned;
}

}  // namespace

Task<std::vector<PlannedFile>> plan_download(Client& client, const std::string& remote_path, const Path& local_dir,
                                             bool is_dir) {
    co_return co_await collect_download_plan(client, remote_path, local_dir, is_dir, true);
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
    co_return co_await collect_download_plan(*client, remote_path, local_dir, is_dir, false);
}

}  // namespace tessaron::sftp
