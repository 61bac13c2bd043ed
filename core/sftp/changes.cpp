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

/// The files that a walk left as they were, and why: all are named in the end, the first few by name.
class LeftAlone {
public:
    void add(const std::string& path, std::string reason) {
        if (shown_.size() < most_shown) shown_.push_back(fmt::format("'{}': {}", shown_path(path), reason));
        ++count_;
    }

    Result<void> outcome(std::string_view activity) const {
        if (count_ == 0) return ok();
        const std::string more = count_ > shown_.size() ? fmt::format("; and {} more", count_ - shown_.size()) : "";
        return fail("the {} changed the rest, and left {} file{} as {} {}: {}{}", activity, count_,
                    count_ == 1 ? "" : "s", count_ == 1 ? "it" : "they", count_ == 1 ? "was" : "were",
                    fmt::join(shown_, "; "), more);
    }

private:
    static constexpr size_t most_shown = 5;
    std::vector<std::string> shown_;
    size_t count_ = 0;
};

/// The owner that the account's own files have: that of the folder it starts in, its home.
Task<std::optional<uint32_t>> account_owner(Client& client) {
    const Result<Attributes> home = co_await client.stat(".");
    if (!home) {
        if (home.error().is_cancelled() || is_transient_sftp_error(home.error())) co_return fail(home.error());
        co_return std::optional<uint32_t>();
    }
    co_return home->user_id;
}

/// A file is changed through a handle that holds what was listed, in the folder where it was listed, so that nothing
/// put at its name or on its way since the check is reached by the change. One that the account may not open, as one
/// it may not read, is changed by its name, which a link there does not pass on. Answers why the file was left as it
/// is, where it was.
Task<std::optional<std::string>> chmod_file(Client& client, TreeWalk& walk, const std::string& directory,
                                            const std::string& path, Mode mode, const NamedEntry& listed) {
    Task<RemoteHandle> opening = client.open(path, open_read);
    Task<void> there = walk.confirm(directory);
    Result<RemoteHandle> opened = co_await std::move(opening);
    // An open that the server never answered, as one held on a named pipe, has closed the channel: a walk tried again
    // on a fresh one would only meet it again.
    if (!opened && (opened.error().is_cancelled() || !client.is_open())) co_return fail(opened.error());
    CO_TRY(co_await std::move(there));
    if (!opened) {
        CO_TRY(co_await walk.confirm(directory));
        CO_TRY(co_await chmod_listed(client, path, mode, listed));
        co_return std::optional<std::string>();
    }
    const Attributes held = CO_TRY(co_await expect_attributes(opened->send(PacketType::fstat)));
    if (!same_file(listed.attributes, held)) {
        const Result<Attributes> now = co_await client.lstat(path);
        if (now && now->is_symlink()) {
            co_return fail("'{}' is a link now, not the file that was listed: the SFTP chmod stops there",
                           shown_path(path));
        }
        // A file that is being written to, or another put at its name, which may have other names.
        co_return std::optional<std::string>("it is not as it was listed, being written to or replaced since");
    }
    const Result<void> changed =
        co_await expect_ok(opened->send(PacketType::fsetstat, Attributes{.permissions = mode.bits}));
    CO_TRY(with_context(changed, "failed chmod {} on '{}'", mode.text, path));
    co_return std::optional<std::string>();
}

/// Changes each directory before listing it, so that a mode which grants listing takes effect first. A regular file
/// inside that has other names, or another owner, is left as it is and named in the end.
Task<void> remote_chmod_tree(Client& client, const std::string& root, Mode mode, bool recursive) {
    CO_TRY(co_await chmod_recursive_step(client, root, mode));
    if (!recursive) co_return ok();
    const Attributes attributes = CO_TRY(co_await client.lstat(root));
    if (!attributes.is_directory()) co_return ok();

    const std::optional<uint32_t> account = CO_TRY(co_await account_owner(client));
    LeftAlone left;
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
            if (!entry.attributes.is_directory()) {
                if (std::optional<std::string> reason = foreign_file(entry, account)) {
                    left.add(child, *std::move(reason));
                } else if (entry.attributes.kind() == EntryKind::regular) {
                    std::optional<std::string> left_as_it_was =
                        CO_TRY(co_await chmod_file(client, walk, directory.path, child, mode, entry));
                    if (left_as_it_was) left.add(child, *std::move(left_as_it_was));
                } else {
                    // A pipe or a device is never opened: that may wait for good.
                    CO_TRY(co_await walk.confirm(directory.path));
                    CO_TRY(co_await chmod_listed(client, child, mode, entry));
                }
                continue;
            }
            CO_TRY(co_await walk.confirm(directory.path));
            CO_TRY(co_await chmod_listed(client, child, mode, entry));
            if (entry.attributes.is_directory()) work.push_back({child, directory.depth + 1});
        }
    }
    co_return left.outcome("SFTP chmod");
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
