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

    /// Stops the endpoint, and starts it with the stored settings if they enable it. Connections are closed and waits
    /// for approval end; tools that have started go on. A failure shows in the status.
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

    Task<State> start(const McpSettings& settings);
    Async<> stop();
    Async<> remove_runtime_file();

    McpService& service_;
    JobSet servers_;
    Guarded<State> state_;

    Semaphore lifecycle_;  // guards the three below
    Job server_;
    std::shared_ptr<Event> port_released_;
    bool shut_down_ = false;
};

}  // namespace tessaron::mcp
