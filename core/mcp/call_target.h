#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaron::mcp {

/// What the policy, the approval prompt and the audit log know about the host of a call. As it starts out, it stands
/// for a call that names none.
struct McpCallTarget {
    std::string label = "local";
    /// What an approval "for this session" is remembered under.
    std::string grant_key = "local";
    /// Where the host's relative paths start; empty when the session has not learnt it yet.
    std::string home_dir = "/";
    /// ssh_connect to a host that is not saved.
    bool adhoc = false;

    // Of the saved host, when there is one.
    std::optional<std::string> host_id;
    std::string name;
    std::string group;
    std::vector<std::string> tags;
};

}  // namespace tessaron::mcp
