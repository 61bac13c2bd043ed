#include "mcp/tools/backup.h"

#include <algorithm>

#include "base/clock.h"
#include "base/text.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "sftp/changes.h"
#include "sftp/contents.h"
#include "sftp/listing.h"
#include "sftp/protocol/error.h"
#include "sftp/protocol/file_writer.h"
#include "sftp/protocol/remote_handle.h"
#include "sftp/remote_files.h"
#include "sftp/remote_path.h"

namespace tessaron::mcp {
namespace {

/// Where the home is unknown: what follows is fresh for each backup.
constexpr std::string_view fresh_folder_stem = "/tmp/.tessaron-mcp-backups-";
constexpr int most_in_one_second = 1000;
constexpr int fresh_names_to_try = 8;

/// The home's backup folder, or nothing where the home is unknown.
std::optional<std::string> home_backup_folder(std::string_view home) {
    home = trim_end(home, "/");
    if (home.size() < 2 || !home.starts_with('/')) return std::nullopt;
    return fmt::format("{}/.tessaron-mcp-backups", home);
}

/// The owner that a folder which this session made had then.
std::optional<uint32_t> made_here(const sftp::RemoteFiles& files, std::string_view folder) {
    const auto made = files.made_folders.lock();
    const auto found = std::ranges::find(*made, folder, &std::pair<std::string, uint32_t>::first);
    return found == made->end() ? std::nullopt : std::optional(found->second);
}

/// A folder of the account's alone under a name that nobody could have foreseen, in `/tmp`, which every account may
/// write to: a name that somebody took is never used, so the folder is the one that this request made. Where `/tmp`
/// lets others rename what it holds, it may be swapped for theirs at any time after: what is put in it is checked.
Task<std::string> make_fresh_folder(sftp::Client& client) {
    Result<void> made = fail("no name was tried");
    for (int attempt = 0; attempt < fresh_names_to_try; ++attempt) {
        std::string folder = fmt::format("{}{}", fresh_folder_stem, new_uuid().substr(0, 18));
        made = co_await client.make_directory(folder, 0700);
        if (made) co_return folder;
    }
    co_return fail("the home folder is unknown, and no private folder could be made in /tmp: {}", made.error());
}

struct BackupFolder {
    std::string path;
    bool fresh = false;  ///< made for this backup where the home is unknown
};

Task<BackupFolder> backup_folder(sftp::RemoteFiles& files, sftp::Client& client) {
    const std::optional<std::string> folder = home_backup_folder(co_await sftp::home_folder(files));
    if (!folder) co_return BackupFolder{CO_TRY(co_await make_fresh_folder(client)), true};
    // Its parent is the home, which is there: only the folder itself is made, and private from the start.
    if (const Result<void> made = co_await client.make_directory(*folder, 0700); !made) {
        const auto found = co_await client.lstat(*folder);
        if (!found) co_return fail(made.error());
        // Nothing is created through a link that somebody put there, nor in what is not a folder.
        if (!found->is_directory()) co_return fail("the backup folder '{}' is not a folder", *folder);
    }
    co_return BackupFolder{*folder};
}

std::string short_name(std::string_view path) {
    std::string name;
    for (std::string_view rest = first_chars(sftp::remote_name(trim_end(path, "/")), 48); !rest.empty();) {
        name += is_ascii_alphanumeric(rest[0]) || rest[0] == '-' || rest[0] == '.' ? rest[0] : '_';
        rest.remove_prefix(decode_char(rest).size);
    }
    return name.empty() ? "file" : name;
}

struct Reserved {
    std::string path;
    sftp::RemoteHandle file;
};

/// Creates an empty file under a name that no other backup has, private from its creation.
Task<Reserved> reserve_name(sftp::Client& client, const std::string& folder, const std::string& name) {
    const std::string stamp = format_utc("%Y%m%d-%H%M%S");
    for (int count = 1;; ++count) {
        std::string path = fmt::format("{}/{}{}_{}", folder, stamp, count > 1 ? fmt::format("-{}", count) : "", name);
        auto file = co_await client.open(path, sftp::open_write | sftp::open_create | sftp::open_exclusive, 0600);
        if (file) co_return Reserved{std::move(path), *std::move(file)};
        if (count == most_in_one_second || !co_await client.lstat(path)) co_return fail(file.error());
    }
}

/// Whether others may use it: a server that tells no permissions is taken as telling the worst.
bool open_to_others(const sftp::Attributes& attributes) {
    return (attributes.permissions.value_or(0777) & 077) != 0;
}

/// Before a byte of the old file is written: the folder must be a folder, not a link, and the account's own, as the new
/// file shows it through its handle, which no rename of a folder changes, with nobody else let in; the file under its
/// name as well. What is the account's own is narrowed where it is not; a folder that somebody else made is not used.
/// Gives the account's own number.
Task<uint32_t> check_private(sftp::Client& client, const std::string& folder, const Reserved& backup) {
    const sftp::Attributes made = CO_TRY(co_await sftp::expect_attributes(backup.file.send(sftp::PacketType::fstat)));
    if (!made.user_id) co_return fail("the server does not tell who owns the backup '{}'", backup.path);
    for (int attempt = 0;; ++attempt) {
        const sftp::Attributes holder = CO_TRY(co_await client.lstat(folder));
        if (!holder.is_directory()) co_return fail("the backup folder '{}' is not a folder", folder);
        if (holder.user_id != made.user_id) co_return fail("the backup folder '{}' is somebody else's", folder);
        const sftp::Attributes copy = CO_TRY(co_await client.lstat(backup.path));
        if (copy.kind() != sftp::EntryKind::regular) co_return fail("the backup '{}' is not a file", backup.path);
        if (copy.user_id != made.user_id) co_return fail("the backup '{}' is somebody else's", backup.path);
        if (!open_to_others(holder) && !open_to_others(copy)) co_return *made.user_id;
        if (attempt == 1) co_return fail("the backup folder '{}' or the backup cannot be made private", folder);
        if (open_to_others(holder)) std::ignore = co_await client.set_permissions(folder, 0700);
        if (open_to_others(copy)) std::ignore = co_await client.set_permissions(backup.path, 0600);
    }
}

/// Gives the account's own number.
Task<uint32_t> fill_backup(sftp::Client& client, const std::string& folder, Reserved& backup, std::string_view bytes) {
    const uint32_t owner = CO_TRY(co_await check_private(client, folder, backup));
    sftp::FileWriter writer(std::move(backup.file), 0, {client.largest_piece()});
    CO_TRY(co_await writer.write(bytes));
    CO_TRY(co_await writer.finish());
    co_return owner;
}

Task<std::string> place_backup(sftp::RemoteFiles& files, const std::string& path, const std::string& bytes) {
    const sftp::ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
    const BackupFolder folder = CO_TRY(co_await backup_folder(files, *client));
    Reserved backup = CO_TRY(co_await reserve_name(*client, folder.path, short_name(path)));
    const std::string made_at = backup.path;
    const Result<uint32_t> filled = co_await fill_backup(*client, folder.path, backup, bytes);
    if (!filled) {
        std::ignore = co_await client->remove(made_at);
        co_return fail(filled.error());
    }
    // Rolled back from only while it is the account's own: the number that its new file showed, not what the folder's
    // name led to when it was made, which may have been another's put in its place.
    if (folder.fresh) files.made_folders.lock()->emplace_back(folder.path, *filled);
    co_return made_at;
}

}  // namespace

Async<Backup> backup_remote_file(sftp::RemoteFiles& files, std::string path) {
    const Result<std::string> bytes = co_await sftp::remote_read_bytes(files, path);
    if (!bytes) {
        // A file that is not there yet, or a folder, has nothing to lose. Anything else that cannot be copied, as a
        // file too large to read whole or one that the account may change but not read, and what cannot be told, goes
        // on without a copy, and says so.
        const Result<bool> folder = co_await sftp::remote_stat(files, path);
        if (failed_with(folder, sftp::Status::no_such_file) || (folder && *folder)) co_return Backup{};
        co_return Backup{.missed = fmt::format("no backup of '{}' could be made: {}", path, bytes.error())};
    }
    const Result<std::string> placed = co_await place_backup(files, path, *bytes);
    if (placed) co_return Backup{.path = *placed};
    co_return Backup{.missed = fmt::format("no backup of '{}' could be made: {}", path, placed.error())};
}

bool is_backup_path(const sftp::RemoteFiles& files, std::string_view path, std::string_view home) {
    const size_t end = path.rfind('/');
    if (end == std::string_view::npos) return false;
    const std::string_view folder = path.substr(0, end);
    const std::string_view name = path.substr(end + 1);
    if (name.empty() || name == "." || name == "..") return false;
    // Where the home is known, backups are made in it; where not, in the folders this session made. Any other, of the
    // same look, may be another account's, and one of those that this session made is checked again as it is read.
    return folder == home_backup_folder(home) || made_here(files, folder);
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
        // The folder and the copy must be the account's, and the folder nobody else's to change: one that this
        // session made in a place that all share must still be the one it made, and the home's own may have been put
        // there by another account that may change the home. The home's owner is the account.
        std::optional<uint32_t> owner = made_here(files, folder);
        if (!owner) owner = CO_TRY(co_await client->stat(folder.substr(0, folder.rfind('/')))).user_id;
        if (!owner || holder.user_id != owner || copy.user_id != owner || (holder.permissions.value_or(0777) & 077)) {
            co_return fail("INVALID_BACKUP_PATH: the backup folder is somebody else's");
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
