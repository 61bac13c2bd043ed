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
    const std::string canonical = CO_TRY(with_context(
        co_await client_.real_path(directory), "failed resolving '{}' in an {}", shown_path(directory), activity_));
    if (depth > 0) {
        const std::string_view name = remote_name(directory);
        const auto parent =
            canonical_.find(std::string(trim_end(directory.substr(0, directory.size() - name.size()), "/")));
        if (parent == canonical_.end() || canonical != join_remote_path(parent->second, name)) {
            co_return fail("'{}' is a link now, not the folder that was listed: the {} stops there",
                           shown_path(directory), activity_);
        }
    }
    const auto [key, is_new] = visited_.insert(canonical);
    if (!is_new) co_return std::nullopt;
    canonical_.emplace(trim_end(directory, "/"), canonical);
    memory_ += directory.size() + canonical.size();

    std::vector<NamedEntry> entries = CO_TRY(co_await client_.read_directory(directory));
    drop_repeated_names(entries);
    memory_ += key->size();
    for (const NamedEntry& entry : entries) memory_ += sizeof(std::string) + directory.size() + entry.name.size();
    if (memory_ > memory_budget)
        co_return fail("too many entries for one {} at '{}'", activity_, shown_path(directory));
    co_return entries;
}

}  // namespace tessaron::sftp
