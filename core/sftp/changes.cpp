#include "sftp/changes.h"

#include "base/text.h"
#include "sftp/remote_files.h"
#include "sftp/remote_path.h"
#include "sftp/tree_walk.h"

namespace tessaron::sftp {
namespace {

struct Directory {
    std::string path;
    size_t depth = 0;
    bool emptied = false;
};

struct Mode {
    uint32_t bits;
    std::string_view text;
};

Task<void> create_empty_file(Client& client, const std::string& path) {
    RemoteHandle file =
        CO_TRY(with_context(co_await client.open(path, open_write | open_create | open_exclusive),
                            "failed creating empty file '{}' (already exists or permission denied)", path));
    co_return co_await file.close();
}

Task<void> rename_once(Client& client, const std::string& from, const std::string& to) {
    co_return with_context(co_await client.rename(from, to), "failed moving/renaming '{}' -> '{}'", from, to);
}

Task<void> chmod_recursive_step(Client& client, const std::string& path, Mode mode) {
    co_return with_context(co_await client.set_permissions(path, mode.bits), "failed chmod {} on '{}'", mode.text,
                           path);
}

/// Below the root each entry is changed where it was listed: one that another account has made a link since is not
/// followed.
Task<void> chmod_listed(Client& client, const std::string& path, Mode mode, const NamedEntry& listed) {
    const Result<void> changed = co_await client.set_permissions_here(path, mode.bits);
    if (changed) co_return ok();
    if (const auto now = co_await client.lstat(path); now && now->is_symlink()) {
        co_return fail("'{}' is a link now, not the {} that was listed: the SFTP chmod stops there", shown_path(path),
                       listed.attributes.is_directory() ? "folder" : "file");
    }
    co_return with_context(changed, "failed chmod {} on '{}'", mode.text, path);
}

/// Changes each directory before listing it, so that a mode which grants listing takes effect first.
Task<void> remote_chmod_tree(Client& client, const std::string& root, Mode mode, bool recursive) {
    CO_TRY(co_await chmod_recursive_step(client, root, mode));
    if (!recursive) co_return ok();
    const Attributes attributes = CO_TRY(co_await client.lstat(root));
    if (!attributes.is_directory()) co_return ok();

    TreeWalk walk(client, "SFTP chmod");
    for (std::vector<Directory> work{{root}}; !work.empty();) {
        const Directory directory = std::move(work.back());
        work.pop_back();
        const auto entries = CO_TRY(co_await walk.enter(directory.path, directory.depth));
        if (!entries) continue;
        for (const NamedEntry& entry : *entries) {
            CO_TRY(validate_remote_entry_name(entry.name));
            if (entry.attributes.is_symlink()) continue;
            const std::string child = join_remote_path(directory.path, entry.name);
            CO_TRY(co_await walk.confirm(directory.path));
            CO_TRY(co_await chmod_listed(client, child, mode, entry));
            if (entry.attributes.is_directory()) work.push_back({child, directory.depth + 1});
        }
    }
    co_return ok();
}

/// Removes the files and links of a directory, and puts it back on the list beneath its subdirectories.
Task<void> empty_directory(Client& client, TreeWalk& walk, const Directory& directory, std::vector<Directory>& work) {
    const auto entries = CO_TRY(co_await walk.enter(directory.path, directory.depth));
    if (!entries) co_return ok();
    work.push_back({directory.path, directory.depth, true});
    for (const NamedEntry& entry : *entries) {
        CO_TRY(validate_remote_entry_name(entry.name));
        const std::string child = join_remote_path(directory.path, entry.name);
        if (entry.attributes.is_directory()) {
            work.push_back({child, directory.depth + 1});
        } else {
            // A link is removed as a link; but a removal by name goes through whatever its folder has become.
            CO_TRY(co_await walk.confirm(directory.path));
            const std::string_view action = entry.attributes.is_symlink() ? "unlinking symlink" : "removing file";
            CO_TRY(with_context(co_await client.remove(child), "failed {} '{}'", action, shown_path(child)));
        }
    }
    co_return ok();
}

Task<void> remote_delete_recursive(Client& client, const std::string& root, bool is_dir) {
    const Attributes attributes =
        CO_TRY(with_context(co_await client.lstat(root), "failed stating '{}' before delete", root));
    if (!is_dir || !attributes.is_directory()) {
        co_return with_context(co_await client.remove(root), "failed removing '{}'", root);
    }

    TreeWalk walk(client, "SFTP delete");
    for (std::vector<Directory> work{{root}}; !work.empty();) {
        const Directory directory = std::move(work.back());
        work.pop_back();
        if (directory.emptied) {
            if (directory.depth > 0) CO_TRY(co_await walk.confirm(remote_parent(directory.path)));
            CO_TRY(with_context(co_await client.remove_directory(directory.path), "failed removing directory '{}'",
                                shown_path(directory.path)));
        } else {
            CO_TRY(co_await empty_directory(client, walk, directory, work));
        }
    }
    co_return ok();
}

/// The path to move or remove. Where white space could belong to a name it is kept, whether or not that name exists:
/// removing "a " a second time must not remove "a".
Result<std::string> exact_target(std::string_view text) {
    std::string trimmed = TRY(validate_remote_target(text));
    const bool padded = !text.starts_with('/') && trimmed.starts_with('/');
    return padded ? trimmed : normalize_remote_path(text);
}

}  // namespace

Task<void> remote_mkdir(RemoteFiles& files, std::string path) {
    path = CO_TRY(co_await resolve_remote_path(files, path));
    co_return co_await files.slot.with_retry([&](Client& client) { return remote_mkdir_all(client, path); });
}

Task<void> remote_mkdir_all(Client& client, std::string_view path) {
    if (path == "/") co_return ok();
    for (size_t end = 0; end != path.npos;) {
        end = path.find('/', end + 1);
        const std::string_view prefix = path.substr(0, end);
        if (!co_await client.stat(prefix)) CO_TRY(co_await ensure_remote_directory(client, prefix));
    }
    co_return ok();
}

Task<void> ensure_remote_directory(Client& client, std::string_view path, std::optional<uint32_t> mode) {
    Result<void> made = co_await client.make_directory(path, mode);
    if (made || co_await client.stat(path)) co_return ok();
    co_return with_context(std::move(made), "failed creating remote directory '{}'", path);
}

Task<void> remote_create_empty_file(RemoteFiles& files, std::string path) {
    path = CO_TRY(co_await resolve_remote_path(files, path));
    if (path == "/") co_return fail("cannot create file at '/'");
    co_return co_await files.slot.with_retry([&](Client& client) { return create_empty_file(client, path); });
}

Task<void> remote_rename(RemoteFiles& files, std::string old_path, std::string new_path) {
    const std::string from = CO_TRY(exact_target(old_path));
    std::string to = CO_TRY(validate_remote_path(new_path));
    if (to == "/") co_return fail("invalid target path '/'");
    if (remote_name(new_path) == remote_name(from)) to = CO_TRY(exact_target(new_path));  // a move keeps the name
    co_return co_await files.slot.with_retry([&](Client& client) { return rename_once(client, from, to); });
}

Result<uint32_t> parse_chmod_mode(std::string_view text) {
    std::string_view digits = trim(text);
    if (digits.empty()) return fail("chmod mode cannot be empty");
    const std::optional<uint32_t> mode = parse_number<uint32_t>(digits, 8);
    if (!mode) {
        if (digits.starts_with('+')) digits.remove_prefix(1);
        const bool is_octal = !digits.empty() && digits.find_first_not_of("01234567") == digits.npos;
        const CoreError cause(is_octal ? "number too large to fit in target type" : "invalid digit found in string");
        return fail(cause.context(fmt::format("invalid octal mode: {}", text)));
    }
    if (*mode > 07777) return fail("chmod mode must be <= 7777");
    return *mode;
}

Task<void> remote_chmod(RemoteFiles& files, std::string path, std::string mode, bool recursive) {
    CO_TRY(validate_remote_path(path));
    const uint32_t bits = CO_TRY(parse_chmod_mode(mode));
    path = CO_TRY(co_await resolve_remote_path(files, path));
    co_return co_await files.slot.with_retry(
        [&](Client& client) { return remote_chmod_tree(client, path, {bits, mode}, recursive); });
}

Task<void> remote_delete(RemoteFiles& files, std::string path, bool is_dir) {
    path = CO_TRY(exact_target(path));
    co_return co_await files.slot.with_retry(
        [&](Client& client) { return remote_delete_recursive(client, path, is_dir); });
}

}  // namespace tessaron::sftp
