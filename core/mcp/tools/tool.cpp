#include "mcp/tools/tool.h"

#include <algorithm>

#include "base/paths.h"
#include "mcp/local_places.h"
#include "platform/path.h"

namespace tessaron::mcp {

Task<TargetSession> ToolContext::ssh_session() const {
    if (target.protocol != HostProtocol::ssh) co_return fail("'{}' is not an SSH host", target.name);
    co_return co_await connect_target(service, target);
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
