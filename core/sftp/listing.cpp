/*
 * Turns a typed remote path into a sorted listing with one row for each entry. A path goes through
 * tilde expansion and path_as_meant, then the server's real_path, and the canonical directory is
 * read whole. Describing and sorting the entries run through blocking(), while the network steps
 * between them resolve links with a group of workers that share one cursor. The listing carries
 * its memory reservation with it.
 */
#include "sftp/listing.h"

#include "base/async.h"
#include "sftp/remote_files.h"
#include "sftp/remote_path.h"

namespace tessaron::sftp {
namespace {

constexpr size_t links_at_once = 32;
constexpr size_t longest_path = 4096;

// Nine bits are tested from 0400 downwards, so 0644 on a plain file gives "-rw-r--r--". The
// setuid, setgid and sticky bits show only in the octal text, and absent permissions give nine
// dashes.
std::string permission_letters(const Attributes& attributes) {
    std::string letters = attributes.is_symlink() ? "l" : attributes.is_directory() ? "d" : "-";
    for (int i = 0; i < 9; ++i) letters += attributes.permissions.value_or(0) & (0400 >> i) ? "rwx"[i % 3] : '-';
    return letters;
}

/// Version 3 sends the names of owner and group only inside the `ls -l` line, which is trusted if it has that shape.
std::pair<std::string, std::string> owner_and_group(const NamedEntry& entry) {
    const std::vector<std::string_view> words = split_words(entry.long_name);
    // The fifth word must equal the size attribute. In "-rw-r--r-- 1 root wheel 512 ..." with size
    // 512, words 2 and 3 are the names; a group name with a space shifts the size along, and the
    // numeric ids are used instead.
    if (words.size() > 5 && entry.attributes.size && parse_number<uint64_t>(words[4]) == entry.attributes.size) {
        return {std::string(words[2]), std::string(words[3])};
    }
    const auto number = [](std::optional<uint32_t> id) { return id ? std::to_string(*id) : "-"; };
    return {number(entry.attributes.user_id), number(entry.attributes.group_id)};
}

// For a link, is_dir starts false and link_target empty, until follow_links fills them in. The
// mask 07777 drops the file type bits, so mode 0100644 reads "644".
SftpEntry describe(std::string_view directory, const NamedEntry& entry) {
    const Attributes& attributes = entry.attributes;
    auto [owner, group] = owner_and_group(entry);
    return {
        .name = entry.name,
        .path = join_remote_path(directory, entry.name),
        .is_dir = attributes.is_directory(),
        .is_symlink = attributes.is_symlink(),
        .size = attributes.size.value_or(0),
        .permissions_octal = fmt::format("{:03o}", attributes.permissions.value_or(0) & 07777),
        .permissions_str = permission_letters(attributes),
        .modified_ts = attributes.modified.value_or(0),
        .owner = std::move(owner),
        .group = std::move(group),
    };
}

/// Takes rows from `next` on, along with the other workers, and looks where each link leads.
Task<void> follow_links(Client& client, std::vector<SftpEntry>& rows, size_t& next) {
    while (next < rows.size()) {
        // Nothing suspends between the bounds check and this increment, so workers taking turns on
        // one lane never get the same row.
        SftpEntry& row = rows[next++];
        if (!row.is_symlink) continue;
        CO_TRY(co_await check_cancelled());
        // read_link sends its request when called, so both questions are under way before the
        // first answer is awaited.
        Task<std::string> asked_target = client.read_link(row.path);
        const Result<Attributes> attributes = co_await client.stat(row.path);
        const Result<std::string> target = co_await std::move(asked_target);
        // Only a transient failure ends the listing. After any other, the link stays as a row that
        // is not a directory.
        if (!attributes && is_transient_sftp_error(attributes.error())) co_return fail(attributes.error());
        row.is_dir = attributes && attributes->is_directory();
        if (target) row.link_target = target->substr(0, longest_path);
    }
    co_return ok();
}

Task<DirListing<SftpEntry>> remote_list_dir_impl(Client& client, const std::string& path) {
    const std::string directory =
        CO_TRY(with_context(co_await client.real_path(path), "failed resolving remote path '{}'", path));
    // Each row's path repeats the directory, so its length multiplies with the number of entries.
    if (directory.size() > longest_path) co_return fail("failed resolving remote path '{}': answer too long", path);
    // Held until the rows have been written out, which the share allows for.
    auto memory = std::make_shared<ListingMemory>();
    std::vector<NamedEntry> entries = CO_TRY(with_context(co_await client.read_directory(directory, memory.get()),
                                                          "failed reading remote directory '{}'", directory));

    // A large listing is described and sorted off the connection's lane, which its terminals share.
    std::vector<SftpEntry> rows = co_await blocking([&] {
        drop_repeated_names(entries);
        std::vector<SftpEntry> described;
        described.reserve(entries.size());
        for (const NamedEntry& entry : entries) {
            // A row named "a/b" would make its commands act on another directory.
            if (validate_remote_entry_name(entry.name)) described.push_back(describe(directory, entry));
        }
        // Swapping with an empty vector gives the storage back now, which clear() would not.
        std::vector<NamedEntry>().swap(entries);
        return described;
    });
    // The workers hold references to `rows` and `next`, so both must outlive them.
    size_t next = 0;
    std::vector<Task<void>> workers;
    while (workers.size() < links_at_once) workers.push_back(follow_links(client, rows, next));
    CO_TRY(co_await when_all(std::move(workers)));

    // Must follow the workers, since they index `rows` and still set is_dir.
    co_await blocking([&] { sort_file_list(rows); });
    co_return DirListing<SftpEntry>{directory, std::move(rows), std::move(memory)};
}

Async<std::string> expand_tilde(RemoteFiles& files, std::string_view path) {
    if (path.empty() || path == "~") co_return ".";
    if (!path.starts_with("~/")) co_return std::string(path);
    co_return join_remote_path(co_await home_folder(files), path.substr(2));
}

}  // namespace

Task<DirListing<SftpEntry>> remote_list_dir(RemoteFiles& files, std::string path) {
    if (path.contains('\0')) co_return fail("invalid remote path containing NUL byte");
    std::string given = co_await expand_tilde(files, path);
    // Trimming comes before expansion here: " ~/logs" begins with "~/" only once trimmed.
    std::string trimmed = co_await expand_tilde(files, trim(path));
    const std::string directory = co_await path_as_meant(files, std::move(given), std::move(trimmed));
    auto listing =
        co_await files.slot.with_retry([&](Client& client) { return remote_list_dir_impl(client, directory); });
    // The start folder, resolved, is the home folder.
    if (listing && directory == "." && files.home.get().empty()) files.home.remember(listing->path);
    co_return listing;
}

// Uses stat, which follows links. A path that cannot be looked up is an error, not false.
Task<bool> remote_stat(RemoteFiles& files, std::string path) {
    path = CO_TRY(co_await resolve_remote_path(files, path));
    const Attributes found = CO_TRY(co_await files.slot.with_retry([&](Client& client) { return client.stat(path); }));
    co_return found.is_directory();
}

}  // namespace tessaron::sftp
