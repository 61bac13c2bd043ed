#pragma once

#include <functional>

#include "base/job.h"
#include "base/semaphore.h"
#include "terminal/flow_control.h"
#include "terminal/output_tap.h"
#include "terminal/pane_stream.h"

namespace tessaron {

class Pane;

struct PaneTimes {
    Duration batch_delay = 12ms;
    Duration pause_lifetime = 1500ms;
};

/// Where a pane reports to. The calls come one at a time, in order.
struct PaneSinks {
    /// Waits until the receiver can take more output.
    std::function<Task<void>()> wait_for_room;
    std::function<void(Pane&, std::string_view bytes)> output;
    /// Called once, after the last output.
    std::function<void(Pane&, CloseReason)> closed;
};

/// One open terminal: a stream with flow control, batched output and orderly input. Usable from any thread.
class Pane : public std::enable_shared_from_this<Pane> {
public:
    /// `session_id` is empty for a local shell.
    Pane(std::string id, std::string session_id, PaneStreamPtr stream, PaneTimes times = {});

    const std::string& id() const { return id_; }
    const std::string& session_id() const { return session_id_; }

    /// Delivers the output until the stream ends, then reports that.
    Async<> run(PaneSinks sinks);

    /// Writes that overlap go out whole, one after the other. A piece that the other side does not take within a few
    /// seconds fails the write.
    Task<void> write(std::string_view bytes);
    /// Writes after `delay` without being waited for; a failure is dropped.
    void write_later(std::string bytes, Duration delay = {});
    /// Like a write, bounded for a peer that has stopped reading.
    Task<void> resize(TerminalSize size);
    void set_paused(bool paused) { flow_.set_paused(paused); }
    bool rewrites_line_ends() const { return stream_->rewrites_line_ends(); }
    /// Gets each batch after the sinks have, and is interrupted when the pane closes.
    OutputTap& tap() { return tap_; }

    /// Ends the stream without waiting, even behind a blocked write.
    void close();
    /// The same, for a pane whose id goes to a new one.
    void close_as_replaced();
    bool was_replaced() const { return replaced_; }
    /// Waits until the end has been reported.
    Task<void> wait_ended() { return ended_.wait(); }

private:
    Task<void> wait_for_room(const PaneSinks& sinks);

    const std::string id_;
    const std::string session_id_;
    const PaneStreamPtr stream_;
    const Duration batch_delay_;
    FlowControl flow_;
    OutputTap tap_;
    Semaphore writing_;
    JobSet late_writes_;
    Event ended_;
    std::atomic<bool> replaced_ = false;
};

using PanePtr = std::shared_ptr<Pane>;

}  // namespace tessaron
