#include "base/async.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "sftp/protocol/file_reader.h"
#include "sftp/transfer/partial_file.h"
#include "sftp/transfer/transfer.h"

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
};

Path beside(const Path& destination, const std::string& name) {
    return destination.parent_path() / platform::path_from_utf8(name);
}

Result<void> prepare_destination(const Path& destination) {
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
    return *status;
}

/// A new file where nothing is: the usual name, or another when a file that is not ours holds that one.
platform::IoResult<LocalPartial> create_partial(const Path& destination) {
    const std::string name = platform::path_to_utf8(destination.filename());
    for (uint32_t attempt = 0;; ++attempt) {
        const Path path = beside(destination, attempt == 0 ? partial_name(name) : other_partial_name(name, attempt));
        platform::IoResult<File> file = File::open(path, OpenMode::create_new);
        if (file) return LocalPartial{path, *std::move(file)};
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
    return LocalPartial{path, *std::move(file)};
}

Task<LocalPartial> open_partial(Transfer& transfer, const RemoteHandle& source, const SourceState& now) {
    const Path& destination = transfer.file().local;
    std::optional<PartialRecord> record = transfer.recorded_partial();
    // Only a partial file beside its destination is this transfer's, whatever a record says.
    const auto is_beside = [&](const Path& path) {
        return path.parent_path() == destination.parent_path() &&
               platform::path_to_utf8(path.filename()).ends_with(partial_suffix);
    };
    if (record && !is_beside(platform::path_from_utf8(record->partial))) record.reset();
    const std::optional<FileStatus> own =
        record ? co_await blocking([&] { return own_partial(*record); }) : std::nullopt;
    if (!own) co_return CO_TRY(co_await blocking([&] { return create_partial(destination); }));

    const Path path = platform::path_from_utf8(record->partial);
    const uint64_t size = own->size;
    if (record->source == now && size > 0 && size < now.size) {
        LocalPartial partial = CO_TRY(co_await blocking([&] { return reuse_partial(path, true); }));
        const Result<bool> alike = co_await starts_alike(source, partial.file, size);
        if (!alike && (alike.error().is_cancelled() || is_transient_sftp_error(alike.error()))) {
            co_return fail(alike.error());
        }
        if (alike && *alike) {
            partial.kept = size;
            co_return partial;
        }
    }
    // A program that ended before it let go recorded no time, and its file number alone does not show that nobody
    // rewrote the file since: unproven, it is passed by rather than emptied.
    if (record->modified_ns == 0) co_return CO_TRY(co_await blocking([&] { return create_partial(destination); }));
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

Task<void> copy(Transfer& transfer, FileReader reader, const File& partial, uint64_t offset) {
    while (true) {
        if (transfer.control().is_paused()) CO_TRY(co_await transfer.sit_out_pause());
        const auto pieces = CO_TRY(co_await reader.read(transfer.step_size()));
        if (pieces.empty()) co_return ok();
        const size_t size = CO_TRY(co_await blocking([&] { return write_pieces(partial, offset, pieces); }));
        offset += size;
        transfer.arrived(offset);
        CO_TRY(co_await transfer.end_step(size));
    }
}

Result<void> commit(File& partial, const Path& destination) {
    TRY(partial.sync_and_close());
    return with_context(platform::replace_file(partial.path(), destination),
                        "failed committing downloaded file '{}' -> '{}'", partial.path(), destination);
}

/// What the server says of the file: its size is the total from now on.
Task<SourceState> source_state(Transfer& transfer, Task<Attributes> asked) {
    const Result<Attributes> now = co_await std::move(asked);
    if (!now && (now.error().is_cancelled() || is_transient_sftp_error(now.error()))) co_return fail(now.error());
    if (now && now->size) transfer.set_total(*now->size);
    co_return SourceState{.size = transfer.file().size,
                          .modified_ns = now && now->modified ? int64_t{*now->modified} * 1'000'000'000 : 0};
}

Task<void> download(Transfer& transfer, std::optional<LocalPartial>& partial) {
    const PlannedFile& file = transfer.file();
    CO_TRY(co_await blocking([&] { return prepare_destination(file.local); }));
    Client& client = *transfer.request().client;
    // Asked together, so that the answers take one round trip.
    Task<Attributes> asked = client.stat(file.remote);
    Result<RemoteHandle> opened = co_await client.open(file.remote, open_read);
    const Result<SourceState> stated = co_await source_state(transfer, std::move(asked));
    RemoteHandle source = CO_TRY(std::move(opened));
    const SourceState now = CO_TRY(stated);
    partial = CO_TRY(co_await open_partial(transfer, source, now));

    const FileStatus made = CO_TRY(co_await blocking([&] { return partial->file.status(); }));
    co_await blocking([&] {
        transfer.own_partial(platform::path_to_utf8(partial->path), now, {made.device, made.node}, partial->kept);
    });
    transfer.begin_copy(partial->kept);
    const uint64_t kept = partial->kept;
    CO_TRY(co_await copy(transfer, FileReader(std::move(source), kept, file.size, transfer.pacing()), partial->file,
                         kept));
    CO_TRY(transfer.check_whole());
    co_return co_await blocking([&] { return commit(partial->file, file.local); });
}

/// Keeps a partial file that a later attempt may go on from, and says what it left.
void tidy(Transfer& transfer, const LocalPartial& partial) {
    const auto status = platform::file_status(partial.path, Links::no_follow);
    if (status && status->size > 0 && status->size < transfer.file().size) {
        return transfer.keep_partial(status->modified_ns);
    }
    std::ignore = platform::remove_file(partial.path);
    transfer.forget_partial();
}

}  // namespace

Task<void> run_download_job(Transfer& transfer) {
    const PlannedFile& file = transfer.file();
    if (file.size == 0) {
        const Result<Attributes> attributes = co_await transfer.request().client->stat(file.remote);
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
