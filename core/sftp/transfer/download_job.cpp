#include "base/async.h"
#include "base/files.h"
#include "base/log.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "sftp/protocol/file_reader.h"
#include "sftp/remote_path.h"
#include "sftp/transfer/partial_file.h"
#include "sftp/transfer/transfer.h"
#include "sftp/tree_walk.h"

namespace tessaron::sftp {
namespace {

using platform::File;
using platform::FileStatus;
using platform::Links;
using platform::OpenMode;

constexpr uint64_t sync_interval = 8 * 1024 * 1024;
constexpr uint32_t other_names_to_try = 8;

/// The partial file of this job, once it has one.
struct LocalPartial {
    Path path;
    File file;
    uint64_t kept = 0;
    FileStatus made;  ///< When it was opened: which file it is.
};

platform::IoResult<LocalPartial> opened_partial(Path path, File file) {
    const auto made = file.status();
    if (!made) return std::unexpected(made.error());
    return LocalPartial{std::move(path), std::move(file), 0, *made};
}

Path beside(const Path& destination, const std::string& name) {
    return destination.parent_path() / platform::path_from_utf8(name);
}

/// A folder that the download made may since have been swapped for a link by another account that may write to the
/// folder above it: the file would be made, and replace another, behind it.
Result<void> check_local_folder(const PlannedFile& file) {
    if (file.local_folder.empty()) return ok();
    const Path folder = file.local.parent_path();
    const auto status = platform::file_status(folder, Links::no_follow);
    const auto resolved = platform::canonical_path(folder);
    if (!status || !status->is_directory() || !resolved || *resolved != file.local_folder) {
        return fail("'{}' is not the folder that the download made at '{}' any more; nothing was written there", folder,
                    file.local_folder);
    }
    return ok();
}

Result<void> prepare_destination(const PlannedFile& file) {
    TRY(check_local_folder(file));
    const Path& destination = file.local;
    if (destination.has_parent_path()) TRY(platform::create_folders(destination.parent_path()));
    const auto status = platform::file_status(destination, Links::no_follow);
    if (status && status->is_symlink()) return fail("refusing to overwrite local symlink '{}'", destination);
    return ok();
}

/// Whether the file at the recorded path is still the one this program left there: the same file, holding no more
/// than was written to it, and untouched since, where that is known.
std::optional<FileStatus> own_partial(const PartialRecord& record) {
    const auto status = platform::file_status(platform::path_from_utf8(record.partial), Links::no_follow);
    if (!status || !status->is_file() || status->device != record.device || status->node != record.node) return {};
    if (status->size > record.written) return {};
    if (record.modified_ns != 0 && status->modified_ns != record.modified_ns) return {};
    if (record.changed_ns != 0 && status->changed_ns != record.changed_ns) return {};
    return *status;
}

/// A new file where nothing is: the usual name, or another when a file that is not ours holds that one. It has
/// `permissions` from its first byte.
platform::IoResult<LocalPartial> create_partial(const Path& destination, uint32_t permissions) {
    const std::string name = platform::path_to_utf8(destination.filename());
    for (uint32_t attempt = 0;; ++attempt) {
        const Path path = beside(destination, attempt == 0 ? partial_name(name) : other_partial_name(name, attempt));
        platform::IoResult<File> file = File::open(path, OpenMode::create_new, {.permissions = permissions});
        if (file) return opened_partial(path, *std::move(file));
        if (file.error() != std::errc::file_exists || attempt == other_names_to_try)
            return std::unexpected(file.error());
    }
}

/// Ours, so it may be emptied and used again.
platform::IoResult<LocalPartial> reuse_partial(const Path& path, bool keep) {
    platform::IoResult<File> file = File::open(path, OpenMode::update, {.links = Links::no_follow});
    if (!file) return std::unexpected(file.error());
    if (!keep) {
        if (const auto emptied = file->truncate(0); !emptied) return std::unexpected(emptied.error());
    }
    return opened_partial(path, *std::move(file));
}

Task<LocalPartial> open_partial(Transfer& transfer, const SourceState& now, uint32_t permissions) {
    const Path& destination = transfer.file().local;
    std::optional<PartialRecord> record = transfer.recorded_partial();
    // Where others may replace what the folder holds, the partial could become a link to a file of the user's, or the
    // copy be put in place of theirs, between any check and its use.
    CO_TRY(co_await blocking([&]() -> Result<void> {
        TRY(open_folder_for_writing(destination.parent_path()));
        return ok();
    }));
    // Only a partial file beside its destination is this transfer's, whatever a record says.
    const auto is_beside = [&](const Path& path) {
        return path.parent_path() == destination.parent_path() &&
               platform::path_to_utf8(path.filename()).ends_with(partial_suffix);
    };
    if (record && !is_beside(platform::path_from_utf8(record->partial))) record.reset();
    std::optional<FileStatus> own = record ? co_await blocking([&] { return own_partial(*record); }) : std::nullopt;
    // One that others may open, as the copy of a file that was less private when it was begun, may be held open by
    // them still, which no change of its modes undoes: it is begun anew, and what it held goes.
    if (own && own->modes_known && (own->permissions & 0777 & ~permissions) != 0) {
        std::ignore =
            co_await blocking([&] { return platform::remove_file(platform::path_from_utf8(record->partial)); });
        own.reset();
    }
    if (!own) co_return CO_TRY(co_await blocking([&] { return create_partial(destination, permissions); }));

    const Path path = platform::path_from_utf8(record->partial);
    const uint64_t size = own->size;
    if (record->source == now && size > 0 && size < now.size) {
        LocalPartial partial = CO_TRY(co_await blocking([&] { return reuse_partial(path, true); }));
        const std::optional<bool> alike =
            CO_TRY(co_await same_start(*transfer.request().digest, partial.file, transfer.file().remote, size));
        if (alike && *alike) {
            partial.kept = size;
            co_return partial;
        }
    }
    // A program that ended before it let go recorded no time, and its file number alone does not show that nobody
    // rewrote the file since: unproven, it is passed by rather than emptied.
    if (record->modified_ns == 0)
        co_return CO_TRY(co_await blocking([&] { return create_partial(destination, permissions); }));
    co_return CO_TRY(co_await blocking([&] { return reuse_partial(path, false); }));
}

/// Tells how many bytes it has written.
Result<size_t> write_pieces(const File& partial, uint64_t offset, std::span<const std::string_view> pieces) {
    size_t size = 0;
    for (const std::string_view piece : pieces) {
        TRY(partial.write_at(offset + size, piece));
        size += piece.size();
    }
    // Keeps the disk at work while the rest arrives, rather than leaving it all to the commit.
    if (offset % sync_interval + size >= sync_interval) partial.start_sync();
    return size;
}

/// Copies until the end, or until a pause: then it answers the offset reached, and what was read ahead is dropped, as
/// the source may change while the transfer waits.
Task<std::optional<uint64_t>> copy(Transfer& transfer, FileReader reader, const File& partial, uint64_t offset) {
    while (true) {
        if (transfer.control().is_paused()) {
            CO_TRY(co_await transfer.sit_out_pause());
            co_return offset;
        }
        const auto pieces = CO_TRY(co_await reader.read(transfer.step_size()));
        if (pieces.empty()) co_return std::optional<uint64_t>();
        const size_t size = CO_TRY(co_await blocking([&] { return write_pieces(partial, offset, pieces); }));
        offset += size;
        if (offset > transfer.file().size) {
            co_return fail("the server sent more of '{}' than the {} bytes it said the file holds",
                           transfer.file().remote, transfer.file().size);
        }
        transfer.arrived(offset);
        CO_TRY(co_await transfer.end_step(size));
    }
}

/// The permissions the copy may have: the source's, with its x bits, but no more readable or writable than the file it
/// replaces. A source whose permissions the server does not tell is taken as private.
uint32_t copy_permissions(const Attributes& source, const Path& destination) {
    uint32_t permissions = source.permissions ? *source.permissions & 0777 : 0600;
    const auto replaced = platform::file_status(destination, Links::no_follow);
    if (replaced && replaced->is_file()) permissions &= replaced->permissions | 0111;
    return permissions;
}

Result<void> commit(File& partial, const PlannedFile& file, uint32_t permissions) {
    const Path& destination = file.local;
    // A partial kept from an earlier attempt was made for the source as it was then.
    const FileStatus status = TRY(partial.status());
    TRY(with_context(partial.set_permissions(status.permissions & 0777 & permissions),
                     "failed setting the permissions of '{}'", partial.path()));
    TRY(partial.sync_and_close());
    // Another account that may write to the folder could have put something else under the partial's name.
    const auto named = platform::file_status(partial.path(), Links::no_follow);
    if (!named || !named->is_same_file(status)) {
        return fail("the downloaded file '{}' was replaced by another while it was written; '{}' is as it was",
                    partial.path(), destination);
    }
    TRY(check_local_folder(file));
    return with_context(platform::replace_file(partial.path(), destination),
                        "failed committing downloaded file '{}' -> '{}'", partial.path(), destination);
}

/// Only a regular file has an end that STAT can promise: a device or a pipe would be read without end.
Result<void> check_downloadable(const Attributes& attributes, std::string_view path) {
    const EntryKind kind = attributes.kind();
    if (kind != EntryKind::regular && (kind != EntryKind::unknown || attributes.permissions)) {
        return fail("refusing to download '{}': it is not a regular file", path);
    }
    if (!attributes.size) return fail("refusing to download '{}': the server does not say how large it is", path);
    return ok();
}

/// What the server says of the file: its size is the total from now on, and no more is read.
Task<Attributes> source_attributes(Transfer& transfer, Task<Attributes> asked) {
    const Attributes now = CO_TRY(co_await std::move(asked));
    CO_TRY(check_downloadable(now, transfer.file().remote));
    transfer.set_total(*now.size);
    co_return now;
}

constexpr int attempts_to_open = 3;

/// Opens a file that a folder's listing named, where the listing found it: not through a link put at its name, nor
/// through a folder on the way swapped for one. What the handle reads is the file that LSTAT saw there, and the path
/// led to the same place before the open and after it; nothing is read before all of that is known.
/// The folder's path is resolved rather than the file's, which some servers resolve only for folders; a link at the
/// file's own name is what LSTAT tells.
Task<std::pair<RemoteHandle, Attributes>> open_listed(Client& client, const PlannedFile& file) {
    const std::string folder = remote_parent(file.remote);
    for (int attempt = 1;; ++attempt) {
        Task<std::string> before = client.real_path(folder);
        Route route(client, file.root, remote_parent(file.remote));
        Task<Attributes> here = client.lstat(file.remote);
        Result<RemoteHandle> opened = co_await client.open(file.remote, open_read);
        const Result<std::string> led = co_await std::move(before);
        const Result<void> folders = co_await route.judge("download");
        const Result<Attributes> found = co_await std::move(here);
        // What LSTAT saw is the clearer reason where an open that waits on a pipe gave up the channel.
        if (found && !opened) CO_TRY(check_downloadable(*found, file.remote));
        RemoteHandle handle = CO_TRY(std::move(opened));
        Task<std::string> after = client.real_path(folder);
        const Result<Attributes> held = co_await expect_attributes(handle.send(PacketType::fstat));
        const Result<std::string> leads = co_await std::move(after);
        for (const Result<std::string>* where : {&led, &leads}) {
            const std::string place = CO_TRY(with_context(*where, "failed resolving '{}'", shown_path(folder)));
            if (place != file.folder) {
                co_return fail(
                    "'{}' leads to '{}' now, not to the folder where '{}' was listed; nothing of it was read",
                    shown_path(folder), shown_path(place), shown_path(file.remote));
            }
        }
        CO_TRY(folders);
        CO_TRY(check_downloadable(CO_TRY(found), file.remote));
        if (same_file(*found, CO_TRY(held))) {
            Attributes known = *held;
            known.size = found->size;  // which `check_downloadable` has seen
            co_return std::pair{std::move(handle), known};
        }
        if (attempt == attempts_to_open) {
            co_return fail("'{}' was another file when opened than where it was listed; nothing of it was read",
                           shown_path(file.remote));
        }
        // A file that is being written to changes between the two answers; another round may find it at rest.
    }
}

Task<std::pair<RemoteHandle, Attributes>> open_source(Transfer& transfer, Client& client) {
    const PlannedFile& file = transfer.file();
    if (!file.folder.empty()) {
        auto opened = CO_TRY(co_await open_listed(client, file));
        transfer.set_total(*opened.second.size);
        co_return opened;
    }
    // Opened only once STAT has said that it is a regular file: the open of a named pipe or a device may hold the
    // server, and with it the channel, until its answer is given up on.
    const Attributes stated = CO_TRY(co_await source_attributes(transfer, client.stat(file.remote)));
    RemoteHandle handle = CO_TRY(co_await client.open(file.remote, open_read));
    // What was put at the name between the two is not read either.
    const Attributes held = CO_TRY(co_await expect_attributes(handle.send(PacketType::fstat)));
    if (held.permissions && held.kind() != EntryKind::regular) {
        co_return fail("refusing to download '{}': it is not a regular file", file.remote);
    }
    co_return std::pair{std::move(handle), stated};
}

SourceState source_state(const Attributes& now) {
    return {.size = now.size.value_or(0), .modified_ns = now.modified ? int64_t{*now.modified} * 1'000'000'000 : 0};
}

Task<void> download(Transfer& transfer, std::optional<LocalPartial>& partial) {
    const PlannedFile& file = transfer.file();
    CO_TRY(co_await blocking([&] { return prepare_destination(file); }));
    Client& client = transfer.client();
    auto [first, attributes] = CO_TRY(co_await open_source(transfer, client));
    std::optional<RemoteHandle> source(std::move(first));
    const SourceState now = source_state(attributes);
    const uint32_t permissions =
        co_await blocking([&] { return copy_permissions(attributes, file.local) & (file.reach | 0700); });
    partial = CO_TRY(co_await open_partial(transfer, now, permissions));

    const FileStatus& made = partial->made;
    co_await blocking([&] {
        transfer.own_partial(platform::path_to_utf8(partial->path), now, {made.device, made.node}, partial->kept);
    });
    transfer.begin_copy(partial->kept);
    for (uint64_t kept = partial->kept;;) {
        const std::optional<uint64_t> paused = CO_TRY(co_await copy(
            transfer, FileReader(std::move(*source), kept, file.size, transfer.pacing()), partial->file, kept));
        if (!paused) break;
        // What came before the pause goes on only where it is proven to be the start of the source as it is now.
        const std::optional<bool> alike =
            *paused == 0 ? std::optional(true)
                         : CO_TRY(co_await same_start(*transfer.request().digest, partial->file, file.remote, *paused));
        kept = alike && *alike ? *paused : 0;
        if (kept == 0) {
            CO_TRY(co_await blocking([&] { return partial->file.truncate(0); }));
            log_info("tessaron_core::sftp", "starting SFTP download '{}' again after a pause: {}", file.remote,
                     alike ? "the source changed" : "the server cannot prove that the source is as it was");
        }
        transfer.arrived(kept);
        source.emplace(CO_TRY(co_await open_source(transfer, client)).first);
    }
    CO_TRY(transfer.check_whole());
    co_return co_await blocking([&] { return commit(partial->file, file, permissions); });
}

/// Keeps a partial file that a later attempt may go on from, and says what it left. One that no record would know as
/// this program's (the data folder's disk may be the full one) is removed, as no later attempt could use it; and what
/// another has put under its name is left alone.
void tidy(Transfer& transfer, const LocalPartial& partial) {
    const auto status = platform::file_status(partial.path, Links::no_follow);
    if (!status || !status->is_file() || !status->is_same_file(partial.made)) {
        return transfer.forget_partial();
    }
    // A write that failed halfway, as on a full disk, may have left more than was counted: all of it came from the
    // source in order, and a record that held less would disown the file.
    transfer.arrived(status->size);
    if (status->size > 0 && status->size < transfer.file().size &&
        transfer.keep_partial(status->modified_ns, status->changed_ns)) {
        return;
    }
    std::ignore = platform::remove_file(partial.path);
    transfer.forget_partial();
}

}  // namespace

Task<void> run_download_job(Transfer& transfer) {
    const PlannedFile& file = transfer.file();
    if (!file.skipped.empty()) co_return fail("{}", file.skipped);
    if (file.size == 0 && file.folder.empty()) {
        const Result<Attributes> attributes = co_await transfer.client().stat(file.remote);
        if (attributes) transfer.set_total(attributes->size.value_or(0));
    }
    transfer.report(TransferStatus::running);

    std::optional<LocalPartial> partial;
    const Result<void> outcome = co_await download(transfer, partial);
    if (outcome) {
        co_await blocking([&] { transfer.forget_partial(); });
    } else if (partial) {
        co_await blocking([&] { tidy(transfer, *partial); });
    }
    co_return outcome;
}

}  // namespace tessaron::sftp
