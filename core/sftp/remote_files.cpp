/*
 * Settles which remote path a text means and where the home folder is, asking the server through
 * `slot` only when the text or the remembered home leaves it open.
 */
#include "sftp/remote_files.h"

#include "sftp/remote_path.h"

namespace tessaron::sftp {

Async<std::string> path_as_meant(RemoteFiles& files, std::string given, std::string trimmed) {
    if (given == trimmed) co_return given;
    const Result<Attributes> found =
        co_await files.slot.with_retry([&](Client& client) { return client.lstat(given); });
    // Only a definite "no such file" selects the trimmed path; after any other error `given`
    // stands.
    co_return failed_with(found, Status::no_such_file) ? trimmed : given;
}

void RememberedHome::remember(std::string home) {
    constexpr size_t longest_home = 4096;
    std::string normal = normalize_remote_path(home);
    // Normalizing keeps "..", so "/a/./.." shows up here as "/a/..".
    const bool resolved = home.starts_with('/') && home.size() <= longest_home && !home.contains('\0') &&
                          !normal.contains("/../") && !normal.ends_with("/..");
    if (resolved) *home_.lock() = std::move(normal);
}

Async<std::string> home_folder(RemoteFiles& files) {
    if (std::string known = files.home.get(); !known.empty()) co_return known;
    const auto resolved = co_await files.slot.with_retry([](Client& client) { return client.real_path("."); });
    if (!resolved || resolved->empty()) co_return ".";
    files.home.remember(*resolved);
    // Read back because `remember` may have refused the answer, and stores "/home/u/" as
    // "/home/u".
    std::string known = files.home.get();
    co_return known.empty() ? "." : known;
}

Task<std::string> resolve_remote_path(RemoteFiles& files, std::string_view text) {
    std::string trimmed = CO_TRY(validate_remote_path(text));
    co_return co_await path_as_meant(files, normalize_remote_path(text), std::move(trimmed));
}

}  // namespace tessaron::sftp
