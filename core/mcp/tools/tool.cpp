#include "mcp/tools/tool.h"

#include <algorithm>

namespace tessaron::mcp {

Task<TargetSession> ToolContext::ssh_session() const {
    if (target.protocol != HostProtocol::ssh) co_return fail("'{}' is not an SSH host", target.name);
    co_return co_await connect_target(service, target);
}

const Tool* find_tool(std::string_view name) {
    for (const auto tools : {host_tools(), command_tools(), file_tools(), transfer_tools(), state_tools()}) {
        if (const auto tool = std::ranges::find(tools, name, &Tool::name); tool != tools.end()) return &*tool;
    }
    return nullptr;
}

}  // namespace tessaron::mcp
