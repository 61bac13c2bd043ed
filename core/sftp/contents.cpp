#include "sftp/contents.h"

#include "base/encoding.h"
#include "base/utf8.h"
#include "sftp/protocol/file_reader.h"
#include "sftp/protocol/file_writer.h"
#include "sftp/remote_files.h"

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

Task<void> write_once(Client& client, const std::string& path, std::string_view content) {
    RemoteHandle file = CO_TRY(co_await client.open(path, open_write | open_create | open_truncate));
    FileWriter writer(std::move(file), 0, {client.largest_piece()});
    CO_TRY(co_await writer.write(content));
    co_return co_await writer.finish();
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
    co_return co_await files.slot.with_retry([&](Client& client) { return write_once(client, path, content); });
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
