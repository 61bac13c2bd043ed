#include "terminal/pane.h"

#include "base/scope_exit.h"
#include "terminal/output_pump.h"

namespace tessaron {

Pane::Pane(std::string id, std::string session_id, PaneStreamPtr stream, PaneTimes times)
    : id_(std::move(id)),
      session_id_(std::move(session_id)),
      stream_(std::move(stream)),
      batch_delay_(times.batch_delay),
      flow_(times.pause_lifetime) {}

Async<> Pane::run(PaneSinks sinks) {
    const ScopeExit announce_end([this] { ended_.set(); });
    PumpHooks hooks{
        .wait_for_room = [&] { return wait_for_room(sinks); },
        .deliver =
            [&](std::string_view bytes) {
                sinks.output(*this, bytes);
                tap_.feed(bytes);
            },
    };
    const auto pumped = co_await pump_output(*stream_, std::move(hooks), batch_delay_);
    CloseReason reason = co_await stream_->finish(pumped ? std::nullopt : std::optional(pumped.error()));
    close();
    sinks.closed(*this, std::move(reason));
}

Task<void> Pane::wait_for_room(const PaneSinks& sinks) {
    CO_TRY(co_await flow_.wait_while_paused());
    co_return co_await sinks.wait_for_room();
}

Task<void> Pane::write(std::string_view bytes) {
    const auto turn = CO_TRY(co_await writing_.acquire());
    co_return co_await stream_->write(bytes);
}

void Pane::write_later(std::string bytes, Duration delay) {
    late_writes_.spawn([self = shared_from_this(), bytes = std::move(bytes), delay]() -> Async<> {
        if (co_await sleep_for(delay)) std::ignore = co_await self->write(bytes);
    });
}

void Pane::close() {
    late_writes_.cancel();
    stream_->close();
    flow_.release();
    tap_.interrupt("terminal pane closed");
}

void Pane::close_as_replaced() {
    replaced_ = true;
    close();
}

}  // namespace tessaron
