#pragma once

#include <map>

#include "app/command_table.h"
#include "base/guarded.h"
#include "base/job.h"

namespace tessaron {

/// The single entry for the front end's requests.
class Dispatcher {
public:
    /// Called exactly once, from any thread.
    using Reply = std::move_only_function<void(CommandResult)>;

    Dispatcher(App& app, CommandTable table);

    /// Starts the command and returns without waiting for it.
    void dispatch(std::string_view name, const json::Value& arguments, Reply reply);

    /// Ends the back end: gives running commands `grace` to finish, cancels the rest, runs the application's clean-up
    /// and stops the runtime. Blocks, for a bounded time.
    void shut_down(Duration grace);

private:
    /// The newest command of one pane, which the next has to wait for.
    struct LaneEnd {
        uint64_t serial = 0;
        Job job;
    };

    Async<> run(const Command& command, Command::Call call, Reply reply);
    void run_in_lane(const std::string& lane, Work work);
    Result<void> admit(const Command& command);

    App& app_;
    const CommandTable table_;
    JobSet running_;
    Guarded<std::map<std::string, LaneEnd>> lanes_;
};

}  // namespace tessaron
