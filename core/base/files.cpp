#include "base/files.h"

#include <thread>

#include "base/scope_exit.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "platform/file.h"
#include "platform/file_system.h"

namespace tessaron {
namespace {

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

/// Whether the file that is written takes the place of one under its name, or must find nothing there.
enum class Placing { replace, create };

/// Renames within `folder`, the one that was opened and judged, by its descriptor: its path may lead elsewhere by now,
/// where a folder on the way to it is changed. A virus scanner or an indexer may hold the target open for a moment.
platform::IoResult<> rename_in(const platform::Folder& folder, const Path& from, const Path& to, Placing placing) {
    for (int attempt = 1;; ++attempt) {
        auto renamed = folder.rename_entry(from.filename(), to.filename(), placing == Placing::replace);
        if (renamed || placing == Placing::create || attempt == rename_attempts) return renamed;
        std::this_thread::sleep_for(rename_pause);
    }
}

Failure refuse(std::string_view what, std::errc code) {
    return fail(CoreError(std::string(what), std::make_error_code(code)));
}

/// Why `status` is nothing to read or replace.
Failure refuse_kind(const platform::FileStatus& status) {
    if (status.is_directory()) return refuse("it is a folder, not a file", std::errc::is_a_directory);
    return refuse("it is a named pipe, a device or a socket, not a file", std::errc::invalid_argument);
}

/// A link whose target is missing, as on a disk that is not mounted, must not pass for a missing file.
Failure refuse_missing(const Path& path, const std::error_code& code) {
    const auto link = platform::file_status(path, platform::Links::no_follow);
    if (link && link->is_symlink()) {
        return refuse("it is a link to something that cannot be reached (is its disk mounted?)", std::errc::no_link);
    }
    return fail(code);
}

/// Where the bytes meant for `path` go. A link stays, and the file it leads to is replaced; anything but a file is
/// left alone.
Result<Path> write_target(const Path& path) {
    const auto found = platform::file_status(path, platform::Links::no_follow);
    if (!found || found->is_file()) return path;  // a missing file is created, and other faults show when it is
    if (!found->is_symlink()) return refuse_kind(*found);
    // One that another account put there, as in a folder that all may write to, would have the user replace a file
    // of the user's own that it chose.
    if (found->owner == platform::Owner::other) {
        return refuse("it is a link that another account made", std::errc::permission_denied);
    }
    auto target = platform::canonical_path(path);
    if (!target) return refuse_missing(path, target.error());
    const auto status = platform::file_status(*target);
    if (!status) return fail(status.error());
    if (!status->is_file()) return refuse_kind(*status);
    return *std::move(target);
}

Path folder_of(const Path& path) {
    return path.has_parent_path() ? path.parent_path() : Path(".");
}

constexpr uint32_t sticky = 01000;

/// A new file of the user's alone, under a name that nobody could have foreseen, in `folder`.
Result<platform::File> create_temporary(const platform::Folder& folder, const Path& temporary, Access access) {
    return with_context(folder.open_file(temporary.filename(), platform::OpenMode::create_new, {.access = access}),
                        "failed creating temp file {}", temporary);
}

Result<void> write_beside_and_rename(const Path& link_or_target, std::string_view bytes, Access access,
                                     Placing placing) {
    // Where others may change the folder of a link, they may swap it for theirs between its check and its reading.
    if (const Path given = folder_of(link_or_target); platform::file_status(given)) {
        TRY(with_context(open_folder_for_writing(given), "refusing to write {}", link_or_target));
    }
    const Path target = TRY(with_context(write_target(link_or_target), "refusing to write {}", link_or_target));
    const Path folder = folder_of(target);
    TRY(platform::create_folders(folder, access));
    const platform::Folder holder =
        TRY(with_context(open_folder_for_writing(folder), "refusing to write {}", link_or_target));

    const Path temporary = folder / temporary_name(target);
    ScopeExit remove_temporary([&] { std::ignore = holder.remove_entry(temporary.filename()); });
    auto file = TRY(create_temporary(holder, temporary, access));
    if (const auto old = platform::file_status(target); access == Access::usual && old && old->is_file()) {
        std::ignore = file.set_permissions(old->permissions & 0777);  // not every file system has them
    }
    TRY(with_context(file.write(bytes), "failed writing {}", target));
    TRY(with_context(file.sync_and_close(), "failed writing {}", target));
    TRY(with_context(rename_in(holder, temporary, target, placing), "failed renaming {} -> {}", temporary, target));
    remove_temporary.dismiss();
    // Until the folder is on the disk too, a power cut may bring the old file back.
    return with_context(holder.sync(), "saved {}, but could not flush its folder {} to the disk", target, folder);
}

}  // namespace

Result<platform::Folder> open_folder_for_writing(const Path& folder) {
    auto opened = TRY(with_context(platform::Folder::open(folder), "failed opening folder {}", folder));
    const auto status = TRY(with_context(opened.status(), "failed checking folder {}", folder));
    const auto refuse_folder = [&](std::string_view why) {
        return refuse(fmt::format("its folder {} {}", folder, why), std::errc::permission_denied);
    };
    if (status.owner == platform::Owner::other) return refuse_folder("belongs to another account");
    if (status.strangers_may_write() && (status.permissions & sticky) == 0) {
        return refuse_folder(
            "lets other accounts replace what it holds; make it the user's alone (chmod go-w) or choose another");
    }
    // Whoever may change a folder above may rename this one away and put another under its name, which its path, and
    // every later use of it, would then lead to: a folder of the user's that they chose, with a file of that name.
    const auto above = TRY(with_context(opened.folders_above(), "failed checking the folders above {}", folder));
    for (const auto& [path, found] : above) {
        if (found.owner == platform::Owner::other)
            return refuse_folder(fmt::format("lies in {}, another account's", path));
        if (!found.is_directory()) return refuse_folder(fmt::format("lies in {}, which is no longer a folder", path));
        if (found.strangers_may_write() && (found.permissions & sticky) == 0) {
            return refuse_folder(fmt::format("lies in {}, in which other accounts may replace what it holds", path));
        }
    }
    return opened;
}

Result<platform::File> open_for_writing(const Path& path, platform::OpenMode mode, platform::OpenOptions options) {
    const platform::Folder folder =
        TRY(with_context(open_folder_for_writing(folder_of(path)), "refusing to write {}", path));
    auto file = folder.open_file(path.filename(), mode, options);
    if (!file && file.error() == std::errc::too_many_symbolic_link_levels) {
        return fail("refusing to write {}: it is a link, which is not followed here", path);
    }
    return with_context(std::move(file), "failed opening {}", path);
}

Result<platform::File> open_private_for_append(const Path& path) {
    for (bool again = false;; again = true) {
        auto file = TRY(open_for_writing(path, platform::OpenMode::append, {.access = Access::owner_only}));
        const auto status = TRY(with_context(file.status(), "failed opening {}", path));
        if (status.owner != platform::Owner::user)
            return fail("refusing to write {}: it belongs to another account", path);
        if (!status.others_may_read() && !status.others_may_write()) return file;
        if (again) return fail("refusing to write {}: it cannot be made the user's alone", path);
        TRY(make_file_private(path));
    }
}

Result<void> make_file_private(const Path& path) {
    const Path target = platform::canonical_path(path).value_or(path);
    const Path folder = folder_of(target);
    const platform::Folder holder = TRY(with_context(open_folder_for_writing(folder), "refusing to write {}", target));
    auto source =
        TRY(with_context(holder.open_file(target.filename(), platform::OpenMode::read), "failed reading {}", target));
    const Path temporary = folder / temporary_name(target);
    ScopeExit remove_temporary([&] { std::ignore = holder.remove_entry(temporary.filename()); });
    auto copy = TRY(create_temporary(holder, temporary, Access::owner_only));
    std::string buffer(256 * 1024, '\0');
    for (uint64_t offset = 0;;) {
        const size_t count = TRY(with_context(source.read_at(offset, buffer), "failed reading {}", target));
        if (count == 0) break;
        TRY(with_context(copy.write({buffer.data(), count}), "failed writing {}", temporary));
        offset += count;
    }
    TRY(with_context(copy.sync_and_close(), "failed writing {}", temporary));
    TRY(with_context(rename_in(holder, temporary, target, Placing::replace), "failed renaming {} -> {}", temporary,
                     target));
    remove_temporary.dismiss();
    return with_context(holder.sync(), "failed flushing folder {}", folder);
}

bool is_missing_file(const CoreError& error) {
    return error.code() == std::errc::no_such_file_or_directory;
}

Result<void> check_regular_file(const Path& path) {
    const auto found = platform::file_status(path);
    if (!found)
        return found.error() == std::errc::no_such_file_or_directory ? refuse_missing(path, found.error())
                                                                     : fail(found.error());
    if (!found->is_file()) return refuse_kind(*found);
    return ok();
}

Result<std::string> read_text_file(const Path& path, uint64_t limit) {
    TRY(check_regular_file(path));
    auto read = platform::read_file(path, limit);
    if (!read && read.error() == std::errc::file_too_large) {
        const bool in_mebibytes = limit % (1 << 20) == 0;
        return refuse(fmt::format("it is too large: more than {} {}", in_mebibytes ? limit >> 20 : limit,
                                  in_mebibytes ? "MiB" : "bytes"),
                      std::errc::file_too_large);
    }
    std::string text = TRY(std::move(read));
    if (!is_utf8(text)) return fail("stream did not contain valid UTF-8");
    return text;
}

Result<void> write_file_atomic(const Path& path, std::string_view bytes, Access access) {
    return write_beside_and_rename(path, bytes, access, Placing::replace);
}

Result<void> create_file_atomic(const Path& path, std::string_view bytes, Access access) {
    return write_beside_and_rename(path, bytes, access, Placing::create);
}

}  // namespace tessaron
