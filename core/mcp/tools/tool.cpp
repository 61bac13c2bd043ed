#include "mcp/tools/tool.h"

#include <algorithm>

#include "base/paths.h"
#include "base/text.h"
#include "mcp/local_places.h"
#include "platform/path.h"

namespace tessaron::mcp {

Task<TargetSession> ToolContext::ssh_session() const {
    if (target.protocol != HostProtocol::ssh) co_return fail("'{}' is not an SSH host", target.name);
    co_return co_await connect_target(service, target);
}

namespace {

Task<std::string> real_remote_path(sftp::RemoteFiles& files, std::string path) {
    co_return co_await files.slot.with_retry([&](sftp::Client& client) { return client.real_path(path); });
}

}  // namespace

Task<void> note_remote_landing(McpPolicyRequest& judged, sftp::RemoteFiles& files, std::string path) {
    // The file itself when it exists; else its folder, which may be a link.
    std::optional<std::string> real;
    if (auto whole = co_await real_remote_path(files, path)) {
        real = *std::move(whole);
    } else {
        const std::string_view inner = trim_end(path, "/");
        const size_t slash = inner.rfind('/');
        const std::string folder =
            slash == std::string_view::npos ? "." : std::string(inner.substr(0, std::max<size_t>(slash, 1)));
        if (auto parent = co_await real_remote_path(files, folder)) {
            real = *parent + (parent->ends_with('/') ? "" : "/") + std::string(inner.substr(slash + 1));
        }
    }
    if (real && *real != path) judged.other_paths.push_back(*std::move(real));
    co_return ok();
}

void note_local_reads(McpPolicyRequest& judged, const std::vector<Path>& files, const Path& data_dir) {
    const Path data_folder = canonical_or_same(data_dir);
    for (const Path& file : files) {
        std::error_code error;
        const Path absolute = std::filesystem::absolute(file, error);
        const Path real = canonical_or_same(error ? file : absolute);
        if (platform::is_within(real, data_folder) || is_secret_file(real)) judged.reads_secrets = true;
    }
}

const Tool* find_tool(std::string_view name) {
    for (const auto tools : {host_tools(), command_tools(), file_tools(), transfer_tools(), state_tools()}) {
        if (const auto tool = std::ranges::find(tools, name, &Tool::name); tool != tools.end()) return &*tool;
    }
    return nullptr;
}

}  // namespace tessaron::mcp
