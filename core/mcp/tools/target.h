#pragma once

#include "mcp/call_target.h"
#include "mcp/service.h"
#include "mcp/tools/arguments.h"
#include "session/ssh_session.h"

namespace tessaron::mcp {

/// How a tool's arguments name its host.
enum class Addressing {
    none,
    session,       ///< an open session
    any_session,   ///< the same, but it need not be open
    host,          ///< a session, a saved host's id, or its name, address or a part of its name
    exact_host,    ///< a session, or a saved host's id or whole name
    host_or_adhoc  ///< as `host` when a saved host is named, else an address
};

/// The host of a call. It is resolved once, so that the one that is judged is the one that is reached.
struct ResolvedTarget : McpCallTarget {
    /// The session that the call names. Without one, the saved host's is reused or opened.
    SshSessionPtr session;
    HostProtocol protocol = HostProtocol::ssh;
    /// Why there is nothing to run on.
    std::optional<CoreError> error;
    /// Where the server is, as the host or session names it; empty for a serial line or no host.
    std::string address;
    uint16_t port = 0;
    /// An ad-hoc connection's first jump host; a saved host's are found from its record.
    std::optional<std::string> jump_host_id;
};

ResolvedTarget resolve_target(TessaronCore& core, Addressing addressing, const Arguments& arguments);

/// Finds the server's key, the saved hosts that name the same server and the jump hosts on the way, looking names up as
/// need be.
Async<> find_same_server(TessaronCore& core, ResolvedTarget& target);

struct TargetSession {
    std::string id;
    SshSessionPtr ssh;  ///< null for a telnet or serial host
    bool auto_connected = false;
};

Task<TargetSession> connect_target(McpService& service, const ResolvedTarget& target);

/// Who decides on the host keys of the connections that tools open. A changed key is never trusted unasked.
ssh::HostKeyPromptFn mcp_host_key_verifier(McpService& service);

}  // namespace tessaron::mcp
