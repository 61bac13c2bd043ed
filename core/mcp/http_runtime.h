#pragma once

#include "base/job.h"
#include "base/semaphore.h"
#include "mcp/server_status.h"
#include "mcp/service.h"

namespace tessaron::mcp {

/// Starts and stops the loopback endpoint, and keeps the runtime file in step with it. Usable from any thread.
class McpHttpRuntime {
public:
    explicit McpHttpRuntime(McpService& service) : service_(service) {}

    /// Brings the endpoint in line with the stored settings: a save that leaves its address, token and switch as they
    /// are leaves it alone. Otherwise the listener is closed, and started again if the settings enable it; the calls
    /// in flight are then answered on their own connections. Once the endpoint is switched off, they are cut: waits
    /// for approval end, and tools that have started go on. A failure shows in the status.
    Async<> restart();

    /// Stops the endpoint for good.
    Async<> shut_down();

    /// After `shut_down`: waits until the last tool has been audited.
    Task<void> wait_for_calls() const { return servers_.wait(); }

    /// It verifies the audit log, and so blocks.
    McpServerStatus status() const;

private:
    struct State {
        std::optional<uint16_t> bound_port;
        std::string url;
        std::optional<std::string> last_error;
    };

    /// What of the settings the endpoint is made from.
    struct Address {
        bool enabled = false;
        std::string bind_host;
        uint16_t port = 0;
        std::string token;
        bool operator==(const Address&) const = default;
    };

    Task<State> start(const McpSettings& settings);
    /// With `cut`, the connections are closed too.
    Async<> stop(bool cut);
    Async<> remove_runtime_file();

    McpService& service_;
    JobSet servers_;
    Guarded<State> state_;

    Semaphore lifecycle_;  // guards the three below
    Job server_;
    std::shared_ptr<Event> port_released_;
    /// Of this endpoint and of those that a restart left to answer their calls.
    std::vector<std::shared_ptr<JobSet>> connections_;
    std::optional<Address> serving_;  ///< of the endpoint that runs
    bool shut_down_ = false;
};

}  // namespace tessaron::mcp
