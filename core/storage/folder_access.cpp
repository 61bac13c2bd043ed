#include "storage/folder_access.h"

#include "base/files.h"
#include "base/log.h"
#include "crypto/vault_key.h"
#include "platform/file_system.h"
#include "storage/file_names.h"

namespace tessaron {
namespace {

using platform::FileStatus;
using platform::Owner;

/// The entries of the folder that the program reads back, and whose content decides what it does.
constexpr std::string_view guarded_entries[] = {
    vault_key_file, hosts_file,     snippets_file,   known_hosts_file, settings_file,
    account_file,   audit_log_file, owner_lock_file, runtime_file,     keys_folder,
};

constexpr uint32_t sticky = 01000;

/// A folder that others may only enter still lets them open what it holds by name.
bool is_open_to_others(const FileStatus& status) {
    return status.others_may_read() || status.others_may_write() ||
           (status.is_directory() && status.modes_known && (status.permissions & 011) != 0);
}

Failure refuse(const Path& path, std::string_view why) {
    return fail(CoreError(fmt::format("refusing data folder entry {}: {}. Only the user that runs Tessaron may own and "
                                      "change it (chmod go-w, and chown to that user), or choose another data folder; "
                                      "nothing has been changed",
                                      path, why),
                          std::make_error_code(std::errc::permission_denied)));
}

Result<void> check_owned(const Path& path, const FileStatus& status) {
    if (status.owner != Owner::user) return refuse(path, "it belongs to another account");
    if (status.others_may_write()) return refuse(path, "other accounts may change it");
    return ok();
}

/// A folder on the way may be the system's, and may be shared if only owners can remove what they put in it.
Result<void> check_on_the_way(const Path& folder) {
    const FileStatus status = TRY(with_context(platform::file_status(folder), "failed checking folder {}", folder));
    if (status.owner == Owner::other) {
        return refuse(folder, "a folder on the way to the data folder belongs to another account");
    }
    if (status.others_may_write() && (status.permissions & sticky) == 0) {
        return refuse(folder, "other accounts may replace what a folder on the way to the data folder holds");
    }
    return ok();
}

}  // namespace

Result<void> check_way_to_data_folder(const Path& data_dir) {
    std::error_code error;
    const Path absolute = std::filesystem::absolute(data_dir, error);
    if (error) return ok();  // nothing can be made there either
    Path existing = absolute;
    while (!platform::file_status(existing) && existing.has_relative_path()) existing = existing.parent_path();
    if (existing == absolute) {
        TRY(check_owned(data_dir,
                        TRY(with_context(platform::file_status(data_dir), "failed checking data dir {}", data_dir))));
        existing = existing.parent_path();
    }
    for (Path up = platform::canonical_path(existing).value_or(existing); !up.empty(); up = up.parent_path()) {
        TRY(check_on_the_way(up));
        if (up == up.parent_path()) break;
    }
    return ok();
}

Result<std::vector<Path>> check_folder_access(const Path& data_dir) {
    const FileStatus folder =
        TRY(with_context(platform::file_status(data_dir), "failed checking data dir {}", data_dir));
    TRY(check_owned(data_dir, folder));
    if (const auto real = platform::canonical_path(data_dir)) {
        for (Path up = real->parent_path(); !up.empty(); up = up.parent_path()) {
            TRY(check_on_the_way(up));
            if (up == up.parent_path()) break;
        }
    }
    std::vector<Path> readable;
    // Its listing names the hosts of recordings and the keys that it keeps, and one who may enter it reaches what it
    // holds by name.
    if (is_open_to_others(folder)) readable.push_back(data_dir);
    for (const std::string_view name : guarded_entries) {
        const Path path = data_dir / name;
        // What is not a file, or a folder where one belongs, is refused by name when it is read.
        const auto status = platform::file_status(path);
        if (!status || !(status->is_file() || (status->is_directory() && name == keys_folder))) continue;
        TRY(check_owned(path, *status));
        if (is_open_to_others(*status)) readable.push_back(path);
    }
    return readable;
}

void narrow_to_user(const std::vector<Path>& readable) {
    for (const Path& path : readable) {
        // A lock made anew since is the user's alone already, and must stay the file that is held.
        const auto status = platform::file_status(path);
        if (!status || !(is_open_to_others(*status))) continue;
        // One who opened a file while it was open to them reads on through what they hold, whatever its modes become:
        // the log, which grows in place, is to be a new file. A folder has no such content.
        const Result<void> narrowed =
            status->is_file()
                ? make_file_private(path)
                : Result<void>(with_context(platform::restrict_to_owner(path), "failed narrowing {}", path));
        if (!narrowed) {
            log_warn("tessaron_core::storage", "{} can be read by other accounts, and could not be narrowed: {}", path,
                     narrowed.error());
        } else {
            log_warn("tessaron_core::storage", "{} could be read by other accounts; it is now the user's alone", path);
        }
    }
}

}  // namespace tessaron
