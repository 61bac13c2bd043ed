/*
 * Guards a walk through a remote tree against loops, endless depth and folders swapped for links
 * while it runs. Parents must be entered before their children, because `enter` checks a child's
 * resolved path against the one stored for its parent, and `confirm` compares with that same
 * record later. Both go through `still_at`, which resolves the path again and has a `Route`
 * examine each folder below the root. The functions on single files keep no state and treat
 * whatever the server leaves untold as a reason for doubt.
 */
#include "sftp/tree_walk.h"

#include "base/text.h"
#include "sftp/remote_path.h"

namespace tessaron::sftp {
namespace {

// The root has depth 0, so folders at depth 64 are still listed and the first one at 65 stops the
// walk.
constexpr size_t depth_limit = 64;
/// For the paths that a walk may have to keep: some millions of entries.
constexpr size_t memory_budget = 512 * 1024 * 1024;

}  // namespace

bool same_file(const Attributes& one, const Attributes& other) {
    // A field that either side leaves out counts as agreeing, which is why the test below demands
    // a shared field first: a size alone against permissions alone gives false, although nothing
    // contradicts.
    const auto agree = [](const auto& a, const auto& b) { return !a || !b || *a == *b; };
    return (one.permissions && other.permissions) || (one.size && other.size)
               ? agree(one.permissions, other.permissions) && agree(one.size, other.size) &&
                     agree(one.user_id, other.user_id) && agree(one.group_id, other.group_id) &&
                     agree(one.modified, other.modified)
               : false;
}

std::optional<uint64_t> link_count(const NamedEntry& entry) {
    const std::vector<std::string_view> words = split_words(entry.long_name);
    if (words.size() < 3) return std::nullopt;
    // The kind and nine modes, which some systems follow with a mark of further access rules.
    const std::string_view modes = words[0];
    // `-rw-r--r--` has 10 characters, or 11 with the mark; the check after this one leaves the
    // eleventh unread.
    if (modes.size() < 10 || modes.size() > 11 || std::string_view("-dlcbps").find(modes[0]) == std::string_view::npos)
        return std::nullopt;
    if (modes.substr(1, 9).find_first_not_of("rwxsStTl-") != std::string_view::npos) return std::nullopt;
    const std::optional<uint64_t> count = parse_number<uint64_t>(words[1]);
    // A count of zero is taken as unknown, so `foreign_file` refuses the change.
    return count && *count > 0 ? count : std::nullopt;
}

// The result is the reason to refuse, so an empty one permits the change. Only the first reason
// found is given, the count of names before the owner.
std::optional<std::string> foreign_file(const NamedEntry& entry, std::optional<uint32_t> account) {
    const std::optional<uint64_t> count = link_count(entry);
    if (!count) return "the server does not show how many names it has";
    if (*count > 1) return fmt::format("it has {} names, and another may be outside the tree", *count);
    const std::optional<uint32_t> owner = entry.attributes.user_id;
    if (!owner || !account) return "the server does not show whether the account owns it";
    if (*owner != *account) return fmt::format("it belongs to another account (user id {})", *owner);
    return std::nullopt;
}

Task<std::optional<std::vector<NamedEntry>>> TreeWalk::enter(const std::string& directory, size_t depth) {
    if (depth > depth_limit) {
        co_return fail("maximum {} recursion depth ({}) exceeded at '{}'", activity_, depth_limit,
                       shown_path(directory));
    }
    const std::string canonical = CO_TRY(with_context(
        co_await client_.real_path(directory), "failed resolving '{}' in an {}", shown_path(directory), activity_));
    if (depth > 0) {
        const std::optional<std::string> parent = this->canonical(remote_parent(directory));
        // If the parent resolved to `/srv/a`, its child `b` must resolve to `/srv/a/b`. The root
        // is exempt, having no recorded parent.
        if (!parent || canonical != join_remote_path(*parent, remote_name(directory))) {
            co_return fail("'{}' is a link now, not the folder that was listed: the {} stops there",
                           shown_path(directory), activity_);
        }
    }
    // Keyed by the resolved path, so a folder met again under another name ends here. It is marked
    // before it is read: after a failed listing, a second call returns nothing instead of trying
    // again.
    const auto [key, is_new] = visited_.insert(canonical);
    if (!is_new) co_return std::nullopt;
    // The key loses its trailing slash here and in `canonical`, so `/a/` and `/a` find the same
    // record.
    canonical_.emplace(trim_end(directory, "/"), canonical);
    if (depth == 0) root_ = trim_end(directory, "/");
    memory_ += directory.size() + canonical.size();

    std::vector<NamedEntry> entries = CO_TRY(co_await client_.read_directory(directory));
    CO_TRY(co_await still_at(client_, directory, canonical, activity_, root_));
    drop_repeated_names(entries);
    memory_ += key->size();
    // An estimate of the full path for each entry, added to a total that never shrinks during the
    // walk. With a 32-byte string object, a 20-character directory and a 10-character name count
    // as 62 bytes.
    for (const NamedEntry& entry : entries) memory_ += sizeof(std::string) + directory.size() + entry.name.size();
    if (memory_ > memory_budget)
        co_return fail("too many entries for one {} at '{}'", activity_, shown_path(directory));
    co_return entries;
}

Task<void> TreeWalk::confirm(const std::string& directory) {
    const std::optional<std::string> known = canonical(directory);
    if (!known) co_return fail("'{}' was not listed in this {}", shown_path(directory), activity_);
    co_return co_await still_at(client_, directory, *known, activity_, root_);
}

std::optional<std::string> TreeWalk::canonical(const std::string& directory) const {
    const auto found = canonical_.find(std::string(trim_end(directory, "/")));
    if (found == canonical_.end()) return std::nullopt;
    return found->second;
}

Route::Route(Client& client, std::string_view root, std::string_view path) : root_(trim_end(root, "/")) {
    const std::string_view below = trim_end(path, "/");
    // The slash after the root must be matched too, or `/srv/ab` would pass as lying below
    // `/srv/a`. A root of `/` is trimmed to nothing, hence the separate case.
    const bool within = root_.empty()
                            ? below.starts_with('/')
                            : below.starts_with(root_) && below.size() > root_.size() && below[root_.size()] == '/';
    // A path that is not below the folder that the user named is judged by its own name alone, never as chosen.
    if (below == root_ || !within) {
        folders_.emplace_back(below.empty() ? "/" : below);
    } else {
        // For root `/srv` and path `/srv/a/b` this adds `/srv/a`, then `/srv/a/b`. The last search
        // finds no slash, so `substr` takes the whole path and the loop ends.
        for (size_t end = root_.size() + 1; end != below.npos;) {
            end = below.find('/', end + 1);
            folders_.emplace_back(below.substr(0, end));
        }
    }
    for (const std::string& folder : folders_) answers_.push_back(client.lstat(folder));
}

// Call this once at most, as it moves the pending answers out.
Task<void> Route::judge(std::string_view activity) {
    std::vector<Result<Attributes>> answers;
    for (Task<Attributes>& answer : answers_) answers.push_back(co_await std::move(answer));
    for (size_t i = 0; i < folders_.size(); ++i) {
        const std::string& folder = folders_[i];
        const Attributes attributes =
            CO_TRY(with_context(std::move(answers[i]), "failed examining '{}' in an {}", shown_path(folder), activity));
        // The root may be a link, but anything else there that is known not to be a folder still
        // stops the walk. An unknown kind passes, since the server may not tell it.
        const bool is_link = attributes.is_symlink() && folder != root_;
        if (is_link || (attributes.kind() != EntryKind::directory && attributes.kind() != EntryKind::unknown &&
                        !attributes.is_symlink())) {
            co_return fail("'{}' is {} now, not the folder that was listed: the {} stops there", shown_path(folder),
                           attributes.is_symlink() ? "a link" : "no folder", activity);
        }
    }
    co_return ok();
}

// The strings are taken by value so that the coroutine owns them while it is suspended. `activity`
// is only a view, and its text must outlive the task.
Task<void> still_at(Client& client, std::string path, std::string canonical, std::string_view activity,
                    std::string root) {
    // Asked together, so that the answers take one round trip.
    Route route(client, root, path);
    const Result<std::string> resolved = co_await client.real_path(path);
    const std::string where =
        CO_TRY(with_context(resolved, "failed resolving '{}' in an {}", shown_path(path), activity));
    if (where != canonical) {
        co_return fail("'{}' leads to '{}' now, not to what was listed at '{}': the {} stops there", shown_path(path),
                       shown_path(where), shown_path(canonical), activity);
    }
    co_return co_await route.judge(activity);
}

}  // namespace tessaron::sftp
