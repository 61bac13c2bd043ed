#include "base/async.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "sftp/protocol/file_reader.h"
#include "sftp/transfer/partial_file.h"
#include "sftp/transfer/transfer.h"

namespace tessaron::sftp {
namespace {

using platform::File;
using platform::Links;
using platform::OpenMode;

constexpr uint64_t sync_interval = 8 * 1024 * 1024;

Path partial_path(const Path& destination) {
    const std::string name = partial_name(platform::path_to_utf8(destination.filename()));
    return destination.parent_path() / platform::path_from_utf8(name);
}

/// Anything but a regular file counts as empty.
FileState state_of(const Path& partial) {
    const auto status = platform::file_status(partial, Links::no_follow);
    return status && status->is_file() ? FileState{status->size, status->modified_seconds} : FileState{};
}

Result<FileState> prepare_destination(const Path& destination, const Path& partial) {
    if (destination.has_parent_path()) TRY(platform::create_folders(destination.parent_path()));
    const auto status = platform::file_status(destination, Links::no_follow);
    if (status && status->is_symlink()) return fail("refusing to overwrite local symlink '{}'", destination);
    return state_of(partial);
}

Task<uint64_t> resume_offset(const RemoteHandle& source, FileState partial, uint64_t planned_size) {
    if (partial.size == 0) co_return 0;
    const Result<Attributes> now = co_await expect_attributes(source.send(PacketType::fstat));
    if (!now && (now.error().is_cancelled() || is_transient_sftp_error(now.error()))) co_return fail(now.error());
    const bool resume = now && can_resume(partial, {now->size.value_or(planned_size), now->modified.value_or(0)});
    co_return resume ? partial.size : 0;
}

/// Never writes through a link.
platform::IoResult<File> open_partial(const Path& path, bool resume) {
    if (resume) return File::open(path, OpenMode::update, {.links = Links::no_follow});
    std::ignore = platform::remove_file(path);
    return File::open(path, OpenMode::create_new);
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

Task<void> download(Transfer& transfer, const Path& path) {
    const PlannedFile& file = transfer.file();
    const FileState found = CO_TRY(co_await blocking([&] { return prepare_destination(file.local, path); }));
    RemoteHandle source = CO_TRY(co_await transfer.request().client->open(file.remote, open_read));
    const uint64_t kept = CO_TRY(co_await resume_offset(source, found, file.size));
    File partial = CO_TRY(co_await blocking([&] { return open_partial(path, kept > 0); }));

    transfer.begin_copy(kept);
    CO_TRY(co_await copy(transfer, FileReader(std::move(source), kept, file.size, transfer.pacing()), partial, kept));
    co_return co_await blocking([&] { return commit(partial, file.local); });
}

void remove_unless_resumable(const Path& partial, uint64_t total) {
    const uint64_t size = state_of(partial).size;
    if (size == 0 || size >= total) std::ignore = platform::remove_file(partial);
}

}  // namespace

Task<void> run_download_job(Transfer& transfer) {
    const PlannedFile& file = transfer.file();
    if (file.size == 0) {
        const Result<Attributes> attributes = co_await transfer.request().client->stat(file.remote);
        if (attributes) transfer.set_total(attributes->size.value_or(0));
    }
    transfer.report(TransferStatus::running);

    const Path partial = partial_path(file.local);
    const Result<void> outcome = co_await download(transfer, partial);
    if (!outcome) co_await blocking([&] { remove_unless_resumable(partial, file.size); });
    co_return outcome;
}

}  // namespace tessaron::sftp
