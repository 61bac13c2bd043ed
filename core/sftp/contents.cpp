#include "sftp/contents.h"

#include "base/async.h"
#include "base/encoding.h"
#include "base/utf8.h"
#include "sftp/protocol/file_reader.h"
#include "sftp/protocol/file_writer.h"
#include "sftp/remote_files.h"
#include "sftp/remote_path.h"
#include "sftp/transfer/move_into_place.h"
#include "sftp/transfer/partial_file.h"

namespace tessaron::sftp {
namespace {

constexpr std::pair<std::string_view, std::string_view> byte_order_marks[] = {
    {"\xEF\xBB\xBF", "utf-8"},
    {"\xFF\xFE", "utf-16le"},
    {"\xFE\xFF", "utf-16be"},
};

Task<std::string> read_once(Client& client, const std::string& path) {
    const Attributes attributes = CO_TRY(co_await client.stat(path));
    CO_TRY(refuse_fifo(attributes, path));
    const uint64_t size = attributes.size.value_or(0);
    if (size > inline_editor_max_bytes) {
        co_return fail("file is too large for inline editor ({:.2f} MB > 2 MB limit)", size / 1048576.0);
    }

    RemoteHandle file = CO_TRY(co_await client.open(path, open_read));
    FileReader reader(std::move(file), 0, size, {client.largest_piece(), inline_editor_max_bytes});
    std::string bytes;
    bytes.reserve(size);
    while (true) {
        const auto pieces = CO_TRY(co_await reader.read(client.largest_piece()));
        if (pieces.empty()) co_return bytes;
        for (const std::string_view piece : pieces) bytes += piece;
        if (bytes.size() > inline_editor_max_bytes) co_return fail("file exceeds 2 MB inline editor limit");
    }
}

/// Sets the size and asks what the server holds: some servers acknowledge writes that they did not keep.
Task<void> finish_with_size(FileWriter& writer, uint64_t size, const std::string& path) {
    CO_TRY(co_await writer.flush());
    CO_TRY(co_await expect_ok(writer.file().send(PacketType::fsetstat, Attributes{.size = size})));
    const Attributes held = CO_TRY(co_await expect_attributes(writer.file().send(PacketType::fstat)));
    CO_TRY(co_await writer.finish());
    if (held.size && *held.size != size) {
        co_return fail("the server holds {} bytes in '{}' where {} were written", *held.size, path, size);
    }
    co_return ok();
}

/// For a file whose folder takes no new file, or whose owner the account cannot give to another: the old bytes are
/// kept in memory and put back if the new ones cannot all be written. They take no more room than they had.
Task<void> write_in_place(Client& client, const std::string& path, std::string_view content) {
    const std::string old = CO_TRY(co_await read_once(client, path));
    const auto write_all = [&](std::string_view bytes) -> Task<void> {
        RemoteHandle file = CO_TRY(co_await client.open(path, open_write));
        FileWriter writer(std::move(file), 0, {client.largest_piece()});
        CO_TRY(co_await writer.write(bytes));
        co_return co_await finish_with_size(writer, bytes.size(), path);
    };
    const Result<void> written = co_await write_all(content);
    if (written) co_return ok();
    CO_TRY(co_await check_cancelled());
    if (co_await shielded(write_all(old))) {
        co_return fail("failed writing '{}': {}; the old content is back in place", path, written.error().chain());
    }
    co_return fail("failed writing '{}': {}; it may hold part of the new content", path, written.error().chain());
}

/// Writes the new content beside the file, gives it the old one's permissions and owner, and puts it in its place: a
/// save that cannot complete leaves the old file as it was.
Task<void> write_once(Client& client, const std::string& given, std::string_view content,
                      std::vector<std::string>& leftovers) {
    // A link stays a link: the file it leads to is saved.
    const Result<Attributes> named = co_await client.lstat(given);
    const std::string path = named && named->is_symlink() ? CO_TRY(co_await client.real_path(given)) : given;
    const Result<Attributes> old = co_await client.stat(path);
    if (!old && !failed_with(old, Status::no_such_file)) co_return fail(old.error());
    if (old && old->kind() != EntryKind::regular && old->permissions) {
        co_return fail("cannot write '{}': it is not a regular file", path);
    }
    const uint32_t permissions = old && old->permissions ? *old->permissions & 07777 : 0666;

    const std::string beside = remote_beside(path, other_partial_name(remote_name(path), 0));
    // Until it has the old file's owner and group it is the account's alone: the group it is made with may be another
    // than the one that may read the old file.
    const uint32_t made_with = old && old->permissions ? permissions & 0700 : permissions & 0777;
    Result<RemoteHandle> created = co_await client.open(beside, open_write | open_create | open_exclusive, made_with);
    if (!created) {
        if (old && failed_with(created, Status::permission_denied))
            co_return co_await write_in_place(client, path, content);
        co_return fail(created.error().context(fmt::format("failed creating '{}' to save '{}'", beside, path)));
    }
    leftovers.push_back(beside);
    FileWriter writer(*std::move(created), 0, {client.largest_piece()});
    const auto fill = [&]() -> Task<bool> {
        CO_TRY(co_await writer.write(content));
        CO_TRY(co_await writer.flush());
        if (old && old->user_id && old->group_id) {
            std::ignore = co_await expect_ok(writer.file().send(
                PacketType::fsetstat, Attributes{.user_id = old->user_id, .group_id = old->group_id}));
        }
        if (old && old->permissions) {
            CO_TRY(
                co_await expect_ok(writer.file().send(PacketType::fsetstat, Attributes{.permissions = permissions})));
        }
        const Attributes made = CO_TRY(co_await expect_attributes(writer.file().send(PacketType::fstat)));
        CO_TRY(co_await writer.finish());
        if (made.size != content.size()) {
            co_return fail("the server holds {} bytes in '{}' where {} were written", made.size.value_or(0), beside,
                           content.size());
        }
        co_return !old || !old->user_id || (made.user_id == old->user_id && made.group_id == old->group_id);
    };
    const Result<bool> filled = co_await fill();
    if (!filled || !*filled) {
        if (co_await shielded(client.remove(beside))) leftovers.pop_back();
    }
    if (!filled) co_return fail("failed saving '{}': {}; it is as it was", path, filled.error().chain());
    // Replacing it would make another's file the account's own.
    if (!*filled) co_return co_await write_in_place(client, path, content);
    // From here on an error says where each file is, and what it names stays.
    leftovers.pop_back();
    co_return co_await shielded(move_into_place(client, beside, path, content.size()));
}

}  // namespace

Task<std::string> remote_read_bytes(RemoteFiles& files, std::string path) {
    path = CO_TRY(co_await resolve_remote_path(files, path));
    co_return co_await files.slot.with_retry([&](Client& client) { return read_once(client, path); });
}

Task<std::string> remote_read_text(RemoteFiles& files, std::string path) {
    const std::string bytes = CO_TRY(co_await remote_read_bytes(files, std::move(path)));
    co_return decode_remote_text(bytes, files.encoding);
}

Task<void> remote_write_text(RemoteFiles& files, std::string path, std::string content) {
    path = CO_TRY(co_await resolve_remote_path(files, path));
    if (path == "/") co_return fail("cannot write file to '/'");
    std::vector<std::string> leftovers;
    const Result<void> written =
        co_await files.slot.with_retry([&](Client& client) { return write_once(client, path, content, leftovers); });
    // A channel that broke under the save took its cleaning up with it: a fresh one does it.
    if (!written && !leftovers.empty()) {
        co_await shielded([&]() -> Task<void> {
            const ClientPtr client = CO_TRY(co_await files.slot.get_sftp_client());
            for (const std::string& leftover : leftovers) std::ignore = co_await client->remove(leftover);
            co_return ok();
        }());
    }
    co_return written;
}

std::string decode_remote_text(std::string_view bytes, std::string_view label) {
    const bool expects_utf8 = means_utf8(label);
    if (expects_utf8 && is_utf8(bytes)) return std::string(bytes);
    for (const auto& [mark, encoding] : byte_order_marks) {
        if (bytes.starts_with(mark)) return decode_text(bytes.substr(mark.size()), encoding);
    }
    return decode_text(bytes, expects_utf8 ? "gb18030" : label);
}

}  // namespace tessaron::sftp
