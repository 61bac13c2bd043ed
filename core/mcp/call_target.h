#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tessaron::mcp {

/// A saved host, as far as the policy needs to know it.
struct McpSavedHostRef {
    std::string id;
    std::string name;
    std::string group;
    std::vector<std::string> tags;
};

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

    /// The server that the call reaches, "address:port" with every loopback address as "loopback"; empty when the
    /// call reaches none.
    std::string server;
    /// The other saved hosts that name the same server. The strictest policy of them all holds, for a server is one
    /// whatever name it is reached by.
    std::vector<McpSavedHostRef> same_server;
    /// The saved jump hosts on the way there, and the saved hosts that name their servers. A host that agents are
    /// denied is no jump host for them.
    std::vector<McpSavedHostRef> through;
};

/// Whether the call reaches a server on this machine, where the program's own files are the server's files.
inline bool is_this_machine(const McpCallTarget& target) {
    return target.server.starts_with("loopback:");
}

}  // namespace tessaron::mcp
