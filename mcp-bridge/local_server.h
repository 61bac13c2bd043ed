#pragma once

#include <memory>

#include "bridge/console.h"
#include "mcp/service.h"
#include "session/core.h"

namespace tessaron::bridge {

/// Serves the tools from the data folder, in this process. Nobody can be asked here: a call that needs approval fails,
/// and the app-lock PIN is not asked for.
class LocalServer {
public:
    static Result<std::unique_ptr<LocalServer>> open(const Path& data_dir);

    explicit LocalServer(std::unique_ptr<TessaronCore> core);
    /// Unless `close` has been waited for: closes the sessions and stops the runtime, so the program must be about to
    /// end.
    ~LocalServer();

    /// `message` is read from `text`.
    Async<Reply> answer(std::string_view text, const json::Value& message, const Notify& notify = {});

    const FolderOwner& folder_owner() { return core_->storage().owner; }

    /// Whether no session is open, so that the server can be closed and the data folder left to the desktop program.
    bool is_idle();
    /// Gives up the calls under way, for `reason`, which their clients are told with what became of each.
    size_t give_up_calls(const std::string& reason) { return service_.calls.give_up_all(reason); }
    /// Ends what is still open. Then only the destructor may follow.
    Async<> close();

private:
    const std::unique_ptr<TessaronCore> core_;
    mcp::McpService service_;
    bool closed_ = false;
};

/// Serves every line locally.
Result<void> run_standalone_mode(const Path& data_dir);

}  // namespace tessaron::bridge
