#include "mcp/tools/remote_places.h"

#include <ranges>
#include <set>

#include "base/async.h"
#include "sftp/protocol/client.h"
#include "sftp/remote_files.h"
#include "sftp/remote_path.h"

namespace tessaron::mcp {
namespace {

constexpr size_t looked_up_at_once = 32;

/// The folder of `path` as written, and its last name; for a single relative name, the folder is ".".
std::pair<std::string, std::string> split_last(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {".", std::string(path)};
    return {slash == 0 ? "/" : std::string(path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

}  // namespace

Task<std::string> real_remote_place(sftp::RemoteFiles& files, std::string path) {
    std::string head = CO_TRY(co_await sftp::resolve_remote_path(files, path));
    std::vector<std::string> rest;
    // A name that does not exist yet is what will be made; what exists above it decides where.
    while (true) {
        auto real = co_await files.slot.with_retry([&](sftp::Client& client) { return client.real_path(head); });
        if (real) {
            for (const std::string& name : rest | std::views::reverse) *real = sftp::join_remote_path(*real, name);
            co_return *std::move(real);
        }
        if (sftp::is_transient_sftp_error(real.error())) co_return fail(real.error());
        if (head == "/" || head == ".") {
            co_return fail(real.error().context(fmt::format("cannot tell where remote path '{}' leads", path)));
        }
        auto [folder, name] = split_last(head);
        rest.push_back(std::move(name));
        head = std::move(folder);
    }
}

Task<std::vector<std::string>> real_remote_places(sftp::RemoteFiles& files, std::vector<std::string> paths) {
    const std::set<std::string> distinct(paths.begin(), paths.end());
    std::vector<std::string> wanted(distinct.begin(), distinct.end());
    std::vector<std::string> found(wanted.size());
    for (size_t first = 0; first < wanted.size(); first += looked_up_at_once) {
        std::vector<Task<void>> batch;
        for (size_t index = first; index < std::min(wanted.size(), first + looked_up_at_once); ++index) {
            batch.push_back([](sftp::RemoteFiles& files, std::string path, std::string& real) -> Task<void> {
                real = CO_TRY(co_await real_remote_place(files, std::move(path)));
                co_return ok();
            }(files, wanted[index], found[index]));
        }
        CO_TRY(co_await when_all(std::move(batch)));
    }
    co_return found;
}

Task<void> expect_same_places(sftp::RemoteFiles& files, std::vector<std::string> paths,
                              std::vector<std::string> judged) {
    const std::vector<std::string> now = CO_TRY(co_await real_remote_places(files, paths));
    if (now != judged) {
        co_return fail("remote path '{}' leads elsewhere than when the call was judged; nothing was changed",
                       paths.empty() ? "" : paths.front());
    }
    co_return ok();
}

}  // namespace tessaron::mcp
