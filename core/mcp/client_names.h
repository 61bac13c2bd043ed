#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "base/guarded.h"
#include "base/json.h"

namespace tessaron::mcp {

/// What the agents have called themselves, for prompts and the audit log. Usable from any thread.
class ClientNames {
public:
    /// Takes note of an initialize request and the protocol version agreed. `session_id` is empty where the transport
    /// has none.
    void introduce(const json::Value& client_info, std::string_view session_id, std::string_view protocol_version);

    /// The name given in that session, or else the one given last.
    std::string name_for(std::string_view session_id) const;
    /// The version agreed in that session, or else the one agreed last; empty before any initialize.
    std::string protocol_version_for(std::string_view session_id) const;

private:
    static constexpr std::string_view unknown = "unknown-mcp-client";

    struct Session {
        std::string id;
        std::string client;
        std::string protocol_version;
    };
    struct State {
        std::string current_client_name;
        std::string current_protocol_version;
        std::deque<Session> session_clients;  // oldest first
    };

    Guarded<State> state_{State{std::string(unknown), {}, {}}};
};

}  // namespace tessaron::mcp
