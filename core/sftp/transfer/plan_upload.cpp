/*
 * Turns the chosen local paths into the list of files to send, and for a real upload also makes
 * the remote folders they go into. The walk over the disk comes first and asks nothing of the
 * server: add_entry and add_folder call each other and gather files, and folders by depth, in one
 * UploadPlan. plan_upload then takes the depths from the top down, making the folders of each and
 * checking where they really are before it goes deeper. The places found go into one map, which
 * serves the checks of the next depth and then the files. survey_upload ends after the walk.
 */
#include "base/async.h"
#include "base/paths.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "sftp/changes.h"
#include "sftp/local_names.h"
#include "sftp/remote_path.h"
#include "sftp/transfer/plan.h"
#include "sftp/tree_walk.h"

namespace tessaron::sftp {
namespace {

constexpr size_t folders_at_once = 32;

struct PlannedFolder {
    std::string remote;
    /// As closed as the local folder from its creation, and always the account's to enter and change.
    uint32_t mode = 0700;
};

struct UploadPlan {
    // Index 0 holds the chosen folders themselves, index 1 those directly inside them, and so on:
    // a folder's parent is always one list earlier.
    std::vector<std::vector<PlannedFolder>> folders_by_depth;
    std::vector<PlannedFile> files;
    size_t folders = 0;

    Result<void> check_size() const { return files.size() + folders > most_queued_files ? too_many_entries() : ok(); }
};

Result<void> add_entry(UploadPlan& plan, const Path& local, std::string remote, const Path& top, size_t depth,
                       uint32_t reach, const Path& folder = {});

Result<void> add_folder(UploadPlan& plan, const Path& local, const std::string& remote, const Path& top, size_t depth,
                        const platform::FileStatus& status, uint32_t reach) {
    // The parent was entered one index earlier, so the list for this depth is at most one short.
    if (plan.folders_by_depth.size() == depth) plan.folders_by_depth.emplace_back();
    // The account needs its own bits to fill the folder: 0555 becomes 0755, while 0750 stays.
    plan.folders_by_depth[depth].push_back({remote, (status.permissions & 0777) | 0700});
    ++plan.folders;
    TRY(plan.check_size());

    // Where the system finds the folder, for each job to open its file there again and nowhere else.
    const Path found_at =
        TRY(with_context(platform::canonical_path(local), "failed resolving local directory '{}'", local));
    // Not `list_folder`, which passes over what it cannot examine: a file must not go missing unnoticed.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(local, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = platform::path_to_utf8(entry->path().filename());
        TRY(check_local_file_name(name));
        // The reach narrows on the way down: a folder of 0750 met with 0777 passes on 0770.
        TRY(add_entry(plan, entry->path(), join_remote_path(remote, name), top, depth + 1,
                      reach_within(reach, status.permissions), found_at));
    }
    // A failed open or step ends the loop just as the last entry does; only `error` tells a part
    // of a folder from the whole.
    return error ? fail("failed traversing local directory '{}': {}: {}", top, local, error.message()) : ok();
}

Result<void> add_entry(UploadPlan& plan, const Path& local, std::string remote, const Path& top, size_t depth,
                       uint32_t reach, const Path& folder) {
    // Links are not followed, so the walk cannot leave the chosen folder through one or go round
    // in a circle.
    const auto examined = platform::file_status(local, platform::Links::no_follow);
    // One that cannot be examined is planned all the same: its job says why it cannot be read.
    const platform::FileStatus status = examined.value_or(platform::FileStatus{.kind = platform::FileKind::regular});
    if (status.is_directory()) return add_folder(plan, local, remote, top, depth, status, reach);
    if (status.is_file()) {
        // The remote `folder` and `root` stay empty here; plan_upload fills them in once the
        // folders exist.
        plan.files.push_back(
            {.local = local, .remote = std::move(remote), .size = status.size, .local_folder = folder, .reach = reach});
    } else if (!status.is_symlink()) {
        plan.files.push_back({local, std::move(remote), 0, skip_reason(path_text(local))});
    }
    return plan.check_size();
}

Result<UploadPlan> collect_upload_plan(const std::vector<std::string>& local_paths, const std::string& remote_dir) {
    UploadPlan plan;
    for (const std::string& given : local_paths) {
        const Path path = entry_path(platform::path_from_utf8(given));
        const platform::FileStatus status = TRY(with_context(platform::file_status(path, platform::Links::no_follow),
                                                             "local path does not exist: '{}'", given));
        // A chosen link is an error, while add_entry passes over one met inside a folder without a
        // word.
        if (status.is_symlink()) return fail("refusing to upload top-level symlink '{}'", given);

        std::string name = platform::path_to_utf8(path.filename());
        // A path such as a root has no last part, and '..' would lead out of the remote folder, so
        // a fixed name stands in.
        if (name.empty() || name == "." || name == "..") name = "upload";
        TRY(check_local_file_name(name));
        TRY(add_entry(plan, path, join_remote_path(remote_dir, name), path, 0, 0777));
    }
    return plan;
}

/// Folders of one depth do not depend on each other.
Task<void> create_side_by_side(Client& client, std::span<const PlannedFolder> folders) {
    while (!folders.empty()) {
        // Each batch ends before the next begins: 70 folders go as 32, 32 and 6.
        std::vector<Task<void>> batch;
        for (; !folders.empty() && batch.size() < folders_at_once; folders = folders.subspan(1)) {
            batch.push_back(ensure_remote_directory(client, folders.front().remote, folders.front().mode));
        }
        CO_TRY(co_await when_all(std::move(batch)));
    }
    co_return ok();
}

using Canonical = std::unordered_map<std::string, std::string>;

// Paths that differ only in a closing slash share one key: '/up/' and '/up' both give '/up'.
std::string folder_key(std::string_view path) {
    return std::string(trim_end(path, "/"));
}

/// A folder that the upload made, or found where it would have made one, must be a folder where its parent is: a
/// link put at its name, or at a folder's on the way, would lead the files into another. The user's own destination
/// may be reached through links.
Task<void> check_made(Client& client, std::string_view root, std::span<const PlannedFolder> folders,
                      Canonical& canonical) {
    while (!folders.empty()) {
        const std::span<const PlannedFolder> batch = folders.first(std::min(folders.size(), folders_at_once));
        folders = folders.subspan(batch.size());
        std::vector<Task<Attributes>> found;
        std::vector<Task<std::string>> places;
        std::vector<Route> routes;
        routes.reserve(batch.size());
        for (const PlannedFolder& folder : batch) {
            found.push_back(client.lstat(folder.remote));
            places.push_back(client.real_path(folder.remote));
            routes.emplace_back(client, root, remote_parent(folder.remote));
        }
        std::vector<Result<Attributes>> kinds;
        std::vector<Result<std::string>> leads;
        std::vector<Result<void>> ways;
        // All answers are awaited before the first is judged, so a refusal below does not return
        // with requests of this batch still open.
        for (size_t i = 0; i < batch.size(); ++i) {
            kinds.push_back(co_await std::move(found[i]));
            leads.push_back(co_await std::move(places[i]));
            ways.push_back(co_await routes[i].judge("upload"));
        }
        for (size_t i = 0; i < batch.size(); ++i) {
            const std::string& folder = batch[i].remote;
            CO_TRY(std::move(ways[i]));
            const Attributes kind =
                CO_TRY(with_context(std::move(kinds[i]), "failed checking remote directory '{}'", shown_path(folder)));
            // The LSTAT tells of the name itself, so a link is refused even where it leads to a
            // folder.
            if (!kind.is_directory()) {
                co_return fail("refusing to upload into '{}': it is {}", shown_path(folder),
                               kind.is_symlink() ? "a link" : "not a folder");
            }
            const std::string place =
                CO_TRY(with_context(std::move(leads[i]), "failed resolving remote directory '{}'", shown_path(folder)));
            // The parent is in the map already, from the depth before or as the destination
            // itself. If '/up' is a link to '/data/up', then '/up/a' must resolve to '/data/up/a';
            // a link at '/up/a' to '/other' gives '/other' and stops the upload.
            const std::string expected =
                join_remote_path(canonical.at(folder_key(remote_parent(folder))), remote_name(folder));
            if (place != expected) {
                co_return fail("'{}' leads to '{}', not into '{}': the upload stops there", shown_path(folder),
                               shown_path(place), shown_path(expected));
            }
            canonical.emplace(folder_key(folder), place);
        }
    }
    co_return ok();
}

}  // namespace

std::string skip_reason(std::string_view shown) {
    return fmt::format("skipped '{}': it is a device, a pipe or a socket, and only files are sent", shown);
}

Task<std::vector<PlannedFile>> plan_upload(Client& client, const std::vector<std::string>& local_paths,
                                           const std::string& remote_dir) {
    UploadPlan plan = CO_TRY(co_await blocking([&] { return collect_upload_plan(local_paths, remote_dir); }));
    // With files alone nothing is made on the server, not even `remote_dir`, and each file keeps
    // an empty `folder` and `root`.
    if (plan.folders_by_depth.empty()) co_return std::move(plan.files);
    CO_TRY(co_await remote_mkdir_all(client, remote_dir));
    Canonical canonical;
    canonical.emplace(folder_key(remote_dir),
                      CO_TRY(with_context(co_await client.real_path(remote_dir),
                                          "failed resolving remote directory '{}'", shown_path(remote_dir))));
    // The order matters twice: a folder needs its parent to exist, and nothing is made below a
    // folder until that one has passed its check.
    for (const auto& folders : plan.folders_by_depth) {
        CO_TRY(co_await create_side_by_side(client, folders));
        CO_TRY(co_await check_made(client, remote_dir, folders, canonical));
    }
    for (PlannedFile& file : plan.files) {
        // With '/up' as destination, '/up/a/x.txt' gets the resolved place of '/up/a' as its
        // folder and '/up' as its root; '/up/y.txt' lies in the destination itself and gets
        // neither.
        const auto made = canonical.find(folder_key(remote_parent(file.remote)));
        // The user's destination may be a link; below it, the upload made each folder.
        if (made != canonical.end() && made->first != folder_key(remote_dir)) {
            file.folder = made->second;
            file.root = remote_dir;
        }
    }
    co_return std::move(plan.files);
}

// The same walk as for an upload, so the same limit and refusals apply, but the server is not
// asked and the files carry no remote `folder` or `root`.
Result<std::vector<PlannedFile>> survey_upload(const std::vector<std::string>& local_paths,
                                               const std::string& remote_dir) {
    return TRY(collect_upload_plan(local_paths, remote_dir)).files;
}

}  // namespace tessaron::sftp
