#include "exchange/host_import.h"

#include "base/files.h"
#include "base/text.h"
#include "exchange/host_readers.h"
#include "exchange/record_lists.h"
#include "exchange/xshell.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "storage/host_store.h"

namespace tessaron {
namespace {

/// Far more than any session file holds; it keeps a wrongly picked file from filling the memory.
constexpr uint64_t largest_session_file = uint64_t{16} << 20;
constexpr uint64_t largest_ssh_config = largest_session_file;

Result<HostInput> read_xshell_file(const Path& path) {
    const std::string bytes = TRY(
        with_context(platform::read_file(path, largest_session_file), "failed reading Xshell session file {}", path));
    return with_context(parse_xshell_session(bytes, platform::path_to_utf8(path.stem())),
                        "failed parsing Xshell session file {}", path);
}

/// Hosts read from another program's file are added beside the user's own, reaching no further into the user's side.
Result<std::vector<HostView>> add_read_hosts(CoreStorage& storage, std::vector<HostInput> hosts) {
    mark_names_of_stored_hosts(*storage.hosts.read(), hosts);
    for (HostInput& host : hosts) hold_back_reach(host);
    return upsert_host_inputs(storage, hosts);
}

}  // namespace

Result<std::vector<HostView>> import_competitor_hosts(CoreStorage& storage, std::string_view format,
                                                      std::string_view content) {
    auto hosts = TRY(parse_competitor_hosts(format, content));
    if (hosts.empty()) return fail("no valid host entries found in the provided {} import content", format);
    return add_read_hosts(storage, std::move(hosts));
}

Result<std::vector<HostView>> import_ssh_config(CoreStorage& storage, const std::optional<std::string>& custom_path) {
    const Path path = custom_path
                          ? platform::path_from_utf8(*custom_path)
                          : platform::known_folder(platform::KnownFolder::home).value_or(".") / ".ssh" / "config";
    const auto status = platform::file_status(path);
    if (!status) return fail("SSH config not found at {}", path);
    // A pipe would keep the import waiting for a writer, and a device such as /dev/zero would never end.
    if (!status->is_file()) return fail("SSH config at {} is not a file", path);
    const std::string text = TRY(read_text_file(path, largest_ssh_config));
    return add_read_hosts(storage, parse_ssh_config_hosts(text));
}

Result<std::vector<HostView>> import_xshell_sessions(CoreStorage& storage, const std::vector<std::string>& paths) {
    if (paths.empty()) return fail("no .xsh file paths provided");
    std::vector<HostInput> hosts;
    for (const std::string& path : paths) {
        if (is_blank(path)) continue;
        auto host = read_xshell_file(platform::path_from_utf8(trim(path)));
        if (!host) {
            TRY(add_read_hosts(storage, std::move(hosts)));
            return fail(host.error());
        }
        hosts.push_back(*std::move(host));
    }
    return add_read_hosts(storage, std::move(hosts));
}

}  // namespace tessaron
