#include "sftp/tree_walk.h"

#include "base/text.h"
#include "sftp/remote_path.h"

namespace tessaron::sftp {
namespace {

constexpr size_t depth_limit = 64;
/// For the paths that a walk may have to keep: some millions of entries.
constexpr size_t memory_budget = 512 * 1024 * 1024;

}  // namespace

Task<std::optional<std::vector<NamedEntry>>> TreeWalk::enter(const std::string& directory, size_t depth) {
    if (depth > depth_limit) {
        co_return fail("maximum {} recursion depth ({}) exceeded at '{}'", activity_, depth_limit,
                       shown_path(directory));
    }
    Result<std::string> resolved = co_await client_.real_path(directory);
    // A cancelled walk says only that.
    if (!resolved && resolved.error().is_cancelled()) co_return fail(resolved.error());
    const std::string canonical =
        CO_TRY(with_context(std::move(resolved), "failed resolving '{}' in an {}", shown_path(directory), activity_));
    if (depth > 0) {
        const std::optional<std::string> parent = this->canonical(remote_parent(directory));
        if (!parent || canonical != join_remote_path(*parent, remote_name(directory))) {
            co_return fail("'{}' is a link now, not the folder that was listed: the {} stops there",
                           shown_path(directory), activity_);
        }
    }
    const auto [key, is_new] = visited_.insert(canonical);
    if (!is_new) co_return std::nullopt;
    canonical_.emplace(trim_end(directory, "/"), canonical);
    if (depth == 0) root_ = trim_end(directory, "/");
    memory_ += directory.size() + canonical.size();

    std::vector<NamedEntry> entries = CO_TRY(co_await client_.read_directory(directory));
    CO_TRY(co_await still_at(client_, directory, canonical, activity_, depth == 0));
    drop_repeated_names(entries);
    memory_ += key->size();
    for (const NamedEntry& entry : entries) memory_ += sizeof(std::string) + directory.size() + entry.name.size();
    if (memory_ > memory_budget)
        co_return fail("too many entries for one {} at '{}'", activity_, shown_path(directory));
    co_return entries;
}

Task<void> TreeWalk::confirm(const std::string& directory) {
    const std::optional<std::string> known = canonical(directory);
    if (!known) co_return fail("'{}' was not listed in this {}", shown_path(directory), activity_);
    co_return co_await still_at(client_, directory, *known, activity_, trim_end(directory, "/") == root_);
}

std::optional<std::string> TreeWalk::canonical(const std::string& directory) const {
    const auto found = canonical_.find(std::string(trim_end(directory, "/")));
    if (found == canonical_.end()) return std::nullopt;
    return found->second;
}

Task<void> still_at(Client& client, std::string path, std::string canonical, std::string_view activity, bool chosen) {
    // Asked together, so that the answers take one round trip. LSTAT sees a link put at the folder's own name where a
    // server's REALPATH only tidies the text.
    Task<Attributes> kind = client.lstat(path);
    const Result<std::string> resolved = co_await client.real_path(path);
    const Result<Attributes> found = co_await std::move(kind);
    if (!resolved && resolved.error().is_cancelled()) co_return fail(resolved.error());
    if (!found && found.error().is_cancelled()) co_return fail(found.error());
    const std::string where =
        CO_TRY(with_context(resolved, "failed resolving '{}' in an {}", shown_path(path), activity));
    const Attributes attributes =
        CO_TRY(with_context(found, "failed examining '{}' in an {}", shown_path(path), activity));
    if (where != canonical) {
        co_return fail("'{}' leads to '{}' now, not to what was listed at '{}': the {} stops there", shown_path(path),
                       shown_path(where), shown_path(canonical), activity);
    }
    const bool is_link = attributes.is_symlink() && !chosen;
    if (is_link || (attributes.kind() != EntryKind::directory && attributes.kind() != EntryKind::unknown &&
                    !attributes.is_symlink())) {
        co_return fail("'{}' is {} now, not the folder that was listed: the {} stops there", shown_path(path),
                       attributes.is_symlink() ? "a link" : "no folder", activity);
    }
    co_return ok();
}

}  // namespace tessaron::sftp
