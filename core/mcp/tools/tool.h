#pragma once

#include <functional>
#include <memory>
#include <span>

#include "mcp/policy.h"
#include "mcp/tools/target.h"
#include "session/core.h"
#include "sftp/remote_files.h"

namespace tessaron::mcp {

/// What a tool works with. It outlives the call.
struct ToolContext {
    /// The target's SSH session, which it opens if need be.
    Task<TargetSession> ssh_session() const;

    McpService& service;
    TessaronCore& core;
    const Arguments& arguments;
    const ResolvedTarget& target;
};

/// A call whose arguments have been read. `run` holds the very values that the policy judges and the user sees.
struct PreparedCall {
    McpPolicyRequest judged;  ///< without the tool and the target
    std::string preview;      ///< empty: the tool's name
    std::move_only_function<Task<json::Object>()> run;
    /// What the audit log records of the call, the whole command as the host will run it; empty: the call's summary.
    std::string audited = {};
    /// A command's: where the scripts that it runs by their path go once they have been read and judged with it, so
    /// that the run refuses when one of them no longer holds what was judged.
    std::shared_ptr<ScriptTexts> judged_scripts = {};
};

struct Tool {
    std::string_view name;
    Addressing addressing;
    /// Changes nothing, here or on the host.
    Task<PreparedCall> (*prepare)(const ToolContext&);
    /// Whether the result holds what a server wrote, and so may hold secrets.
    bool redacted = true;
};

/// Tells the policy whether the local files that a call reads, where their links lead, hold secrets. It blocks.
void note_local_reads(McpPolicyRequest& judged, const std::vector<Path>& files, const Path& data_dir);

/// The `prepare` of a tool whose arguments do not matter to the policy.
template <Task<json::Object> (*run)(const ToolContext&)>
Task<PreparedCall> as_it_is(const ToolContext& context) {
    co_return PreparedCall{.run = [&context] { return run(context); }};
}

// One for each file of tools.
std::span<const Tool> host_tools();
std::span<const Tool> command_tools();
std::span<const Tool> file_tools();
std::span<const Tool> transfer_tools();
std::span<const Tool> state_tools();

/// Null for an unknown name.
const Tool* find_tool(std::string_view name);

/// A record as a tool's result.
json::Object to_object(const auto& record) {
    return std::move(json::to_value(record).as_object());
}

}  // namespace tessaron::mcp
