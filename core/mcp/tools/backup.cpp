#include "mcp/tools/backup.h"

#include <algorithm>

#include "base/clock.h"
#include "base/text.h"
#include "base/utf8.h"
#include "sftp/changes.h"
#include "sftp/contents.h"
#include "sftp/remote_files.h"
#include "sftp/remote_path.h"

namespace tessaron::mcp {
namespace {

constexpr std::string_view shared_folder = "/tmp/.tessaron-mcp-backups";
constexpr int most_in_one_second = 1000;

std::string backup_folder(std::string_view home) {
    home = trim_end(home, "/");
    return home.starts_with('/') ? fmt::format("{}/.tessaron-mcp-backups", home) : std::string(shared_folder);
}

std::string short_name(std::string_view path) {
    std::string name;
    for (std::string_view rest = first_chars(sftp::remote_name(trim_end(path, "/")), 48); !rest.empty();) {
        name += is_ascii_alphanumeric(rest[0]) || rest[0] == '-' || rest[0] == '.' ? rest[0] : '_';
        rest.remove_prefix(decode_char(rest).size);
    }
    return name.empty() ? "file" : name;
}

/// Creates an empty file under a name that no other backup has.
Task<std::string> reserve_name(sftp::Client& client, const std::string& folder, const std::string& name) {
    const std::string stamp = format_utc("%Y%m%d-%H%M%S");
    for (int count = 1;; ++count) {
        const std::string path =
            fmt::format("{}/{}{}_{}", folder, stamp, count > 1 ? fmt::format("-{}", count) : "", name);
        auto file = co_await client.open(path, sftp::open_write | sftp::open_create | sftp::open_exclusive);
        if (file) {
            CO_TRY(co_await file->close());
            co_return path;
        }
        if (count == most_in_one_second || !co_await client.lstat(path)) co_return fail(file.error());
    }
}

/// Anybody may have made the shared folder, or a link in its place. It must be ours, as the new file is, and closed.
Task<void> make_shared_folder_private(sftp::Client& client, const std::string& new_file) {
    const sftp::Attributes folder = CO_TRY(co_await client.lstat(shared_folder));
    const sftp::Attributes file = CO_TRY(co_await client.lstat(new_file));
    if (!folder.is_directory() || folder.user_id != file.user_id) co_return fail("the folder is somebody else's");
    co_return co_await client.set_permissions(shared_folder, 0700);
}

Task<void> fill_backup(sftp::RemoteFiles& files, sftp::Client& client, const std::string& folder,
                       const std::string& backup, std::string bytes) {
    if (folder == shared_folder) {
        CO_TRY(co_await make_shared_folder_private(client, backup));
    } else {
        std::ignore = co_await client.set_permissions(folder, 0700);  // not every server knows modes
    }
    std::ignore = co_await client.set_permissions(backup, 0600);
    co_return co_await sftp::remote_write_text(files, backup, std::move(bytes));
}

Task<std::string> make_backup(sftp::RemoteFiles& files, const std::string& path) {
    std::string bytes = CO_TRY(co_await sftp::remote_read_bytes(files, path));
    const sftp::ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
    const std::string folder = backup_folder(co_await sftp::home_folder(files));
    CO_TRY(co_await sftp::remote_mkdir_all(*client, folder));
    const std::string backup = CO_TRY(co_await reserve_name(*client, folder, short_name(path)));
    const Result<void> filled = co_await fill_backup(files, *client, folder, backup, std::move(bytes));
    if (filled) co_return backup;
    std::ignore = co_await client->remove(backup);
    co_return fail(filled.error());
}

}  // namespace

Async<std::optional<std::string>> backup_remote_file(sftp::RemoteFiles& files, std::string path) {
    auto backup = co_await make_backup(files, path);
    co_return backup ? std::optional(*std::move(backup)) : std::nullopt;
}

bool is_backup_path(std::string_view path, std::string_view home) {
    // Where the home is known, backups are made in it, and the shared folder holds only what others may have left.
    const std::string folder = backup_folder(home);
    if (!path.starts_with(folder + '/')) return false;
    const std::string_view name = path.substr(folder.size() + 1);
    return !name.empty() && !name.contains('/') && name != "." && name != "..";
}

Task<std::string> read_backup(sftp::RemoteFiles& files, std::string backup) {
    const sftp::ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
    const std::string folder = backup.substr(0, backup.rfind('/'));
    // Neither the folder nor the copy may be a link: either would lead to a file that no backup made.
    const auto plain = [&]() -> Task<void> {
        const sftp::Attributes holder = CO_TRY(co_await client->lstat(folder));
        const sftp::Attributes copy = CO_TRY(co_await client->lstat(backup));
        if (!holder.is_directory()) co_return fail("INVALID_BACKUP_PATH: the backup folder is not a folder");
        if (copy.kind() != sftp::EntryKind::regular) co_return fail("INVALID_BACKUP_PATH: the backup is not a file");
        if (folder == shared_folder &&
            (holder.user_id != copy.user_id || (holder.permissions.value_or(0777) & 077) != 0)) {
            co_return fail("INVALID_BACKUP_PATH: the shared backup folder is somebody else's");
        }
        co_return ok();
    };
    CO_TRY(co_await plain());
    std::string bytes = CO_TRY(co_await sftp::remote_read_bytes(files, backup));
    // A link put in its place while it was read.
    CO_TRY(co_await plain());
    co_return bytes;
}

}  // namespace tessaron::mcp
