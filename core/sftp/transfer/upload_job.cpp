#include "base/async.h"
#include "platform/file.h"
#include "sftp/protocol/file_writer.h"
#include "sftp/remote_path.h"
#include "sftp/transfer/partial_file.h"
#include "sftp/transfer/transfer.h"

namespace tessaron::sftp {
namespace {

constexpr Duration abandon_limit = 2s;

struct RemotePartial {
    RemoteHandle file;
    uint64_t kept = 0;
};

std::string partial_path(std::string_view destination) {
    const std::string_view name = remote_name(destination);
    return std::string(destination.substr(0, destination.size() - name.size())) + partial_name(name);
}

Task<RemotePartial> open_partial(Client& client, const std::string& path, FileState source) {
    // Usually there is none yet, and finding that out this way saves a round trip for each file.
    Result<RemoteHandle> created = co_await client.open(path, open_write | open_create | open_exclusive);
    if (created) co_return RemotePartial{*std::move(created)};
    CO_TRY(co_await check_cancelled());

    const Attributes found = (co_await client.lstat(path)).value_or(Attributes{});
    if (found.is_symlink()) CO_TRY(co_await client.remove(path));
    const FileState partial{found.size.value_or(0), found.modified.value_or(0)};
    const bool resume = found.kind() == EntryKind::regular && can_resume(partial, source);
    const uint32_t flags = resume ? open_write : open_write | open_create | open_truncate;
    RemoteHandle file = CO_TRY(co_await client.open(path, flags));
    co_return RemotePartial{std::move(file), resume ? partial.size : 0};
}

Task<void> copy(Transfer& transfer, const platform::File& source, FileWriter& writer) {
    std::string buffer;
    for (uint64_t offset = writer.confirmed();;) {
        if (transfer.control().is_paused()) {
            CO_TRY(co_await writer.flush());
            transfer.arrived(writer.confirmed());
            CO_TRY(co_await transfer.sit_out_pause());
        }
        buffer.resize(std::max(transfer.step_size(), writer.batch()));
        const size_t size = CO_TRY(co_await blocking([&] { return source.read_at(offset, buffer); }));
        if (size == 0) co_return co_await writer.flush();
        CO_TRY(co_await writer.write({buffer.data(), size}));
        offset += size;
        transfer.arrived(writer.confirmed());
        CO_TRY(co_await transfer.end_step(size));
    }
}

Task<void> move_into_place(Client& client, const std::string& partial, const std::string& destination) {
    const Result<void> replaced = co_await client.replace(partial, destination);
    if (!failed_with(replaced, Status::unsupported)) co_return replaced;
    if (co_await client.rename(partial, destination)) co_return ok();

    // A plain rename replaces nothing. The old file may go only while there is a new one to take its place.
    CO_TRY(co_await client.lstat(partial));
    co_await client.remove(destination);
    co_return co_await client.rename(partial, destination);
}

}  // namespace

Task<void> run_upload_job(Transfer& transfer) {
    Client& client = *transfer.request().client;
    const PlannedFile& file = transfer.file();
    transfer.report(TransferStatus::running);

    const platform::File source =
        CO_TRY(co_await blocking([&] { return platform::File::open(file.local, platform::OpenMode::read); }));
    const platform::FileStatus status = CO_TRY(co_await blocking([&] { return source.status(); }));
    const std::string path = partial_path(file.remote);
    RemotePartial partial = CO_TRY(co_await open_partial(client, path, {status.size, status.modified_seconds}));

    transfer.begin_copy(partial.kept);
    FileWriter writer(std::move(partial.file), partial.kept, transfer.pacing());
    if (const Result<void> copied = co_await copy(transfer, source, writer); !copied) {
        co_await shielded(with_timeout(abandon_limit, writer.abandon()));
        co_return copied;
    }
    transfer.arrived(writer.confirmed());
    CO_TRY(co_await writer.finish());

    // Cancelling halfway would leave neither file in place, or report a replaced file as untouched.
    co_return with_context(co_await shielded(move_into_place(client, path, file.remote)),
                           "failed committing uploaded file '{}' -> '{}'", path, file.remote);
}

}  // namespace tessaron::sftp
