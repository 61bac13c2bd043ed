#include "base/files.h"

#include <thread>

#include "base/scope_exit.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace tessaron {
namespace {

using Rename = platform::IoResult<> (*)(const Path& from, const Path& to);

constexpr int rename_attempts = 5;
constexpr std::chrono::milliseconds rename_pause{25};
/// Leaves room for the UUID within the 255 bytes that a file name may have.
constexpr size_t longest_quoted_name = 200;

Path temporary_name(const Path& target) {
    const std::string name = platform::path_to_utf8(target.filename());
    const std::string_view quoted =
        name.empty() || !is_utf8(name) ? "tessaron" : first_bytes(name, longest_quoted_name);
    return platform::path_from_utf8(fmt::format(".{}.{}.tmp", quoted, new_uuid()));
}

/// A virus scanner or an indexer may hold the target open for a moment.
platform::IoResult<> replace_patiently(const Path& from, const Path& to) {
    for (int attempt = 1;; ++attempt) {
        auto renamed = platform::replace_file(from, to);
        if (renamed || attempt == rename_attempts) return renamed;
        std::this_thread::sleep_for(rename_pause);
    }
}

Result<void> write_beside_and_rename(const Path& target, std::string_view bytes, Access access, Rename rename) {
    const Path folder = target.has_parent_path() ? target.parent_path() : Path(".");
    TRY(platform::create_folders(folder, access));

    const Path temporary = folder / temporary_name(target);
    ScopeExit remove_temporary([&] { std::ignore = platform::remove_file(temporary); });
    auto file = TRY(with_context(platform::File::open(temporary, platform::OpenMode::create_new, {.access = access}),
                                 "failed creating temp file {}", temporary));
    if (const auto old = platform::file_status(target); access == Access::usual && old && old->is_file()) {
        std::ignore = file.set_permissions(old->permissions & 0777);  // not every file system has them
    }
    TRY(file.write(bytes));
    TRY(file.sync_and_close());
    TRY(with_context(rename(temporary, target), "failed renaming {} -> {}", temporary, target));
    remove_temporary.dismiss();
    platform::sync_folder(folder);
    return ok();
}

}  // namespace

bool is_missing_file(const CoreError& error) {
    return error.code() == std::errc::no_such_file_or_directory;
}

Result<std::string> read_text_file(const Path& path, uint64_t limit) {
    std::string text = TRY(platform::read_file(path, limit));
    if (!is_utf8(text)) return fail("stream did not contain valid UTF-8");
    return text;
}

Result<void> write_file_atomic(const Path& path, std::string_view bytes, Access access) {
    return write_beside_and_rename(path, bytes, access, replace_patiently);
}

Result<void> create_file_atomic(const Path& path, std::string_view bytes, Access access) {
    return write_beside_and_rename(path, bytes, access, platform::rename_without_replacing);
}

}  // namespace tessaron
