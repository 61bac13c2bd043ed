#include "sftp/tree_walk.h"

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
    const Result<std::string> canonical = co_await client_.real_path(directory);
    const auto [key, is_new] = visited_.insert(canonical.value_or(directory));
    if (!is_new) co_return std::nullopt;

    std::vector<NamedEntry> entries = CO_TRY(co_await client_.read_directory(directory));
    drop_repeated_names(entries);
    memory_ += key->size();
    for (const NamedEntry& entry : entries) memory_ += sizeof(std::string) + directory.size() + entry.name.size();
    if (memory_ > memory_budget)
        co_return fail("too many entries for one {} at '{}'", activity_, shown_path(directory));
    co_return entries;
}

}  // namespace tessaron::sftp
