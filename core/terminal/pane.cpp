#include "terminal/pane.h"

#include "base/async.h"
#include "base/scope_exit.h"
#include "terminal/output_pump.h"

namespace tessaron {
namespace {

/// As an SSH channel's: input that the other side stops taking is given up after this long. The pieces are small
/// enough for a serial line of 1200 baud to take one in that time.
constexpr Duration input_room_limit = 3s;
constexpr size_t input_piece = 256;

}  // namespace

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
    // A peer that has stopped reading gets no more, whatever carries the bytes, and nothing waits for it.
    while (!bytes.empty()) {
        const std::string_view piece = bytes.substr(0, input_piece);
        const Result<void> written = co_await with_timeout(input_room_limit, stream_->write(piece));
        if (!written && written.error().code() == std::errc::timed_out) {
            co_return fail("the other side has taken no input for {}s; {} bytes of it were not sent",
                           input_room_limit / 1s, bytes.size());
        }
        CO_TRY(written);
        bytes.remove_prefix(piece.size());
    }
    co_return ok();
}

Task<void> Pane::resize(TerminalSize size) {
    const Result<void> told = co_await with_timeout(input_room_limit, stream_->resize(size.usable()));
    if (!told && told.error().code() == std::errc::timed_out) {
        co_return fail("the other side has taken no size report for {}s", input_room_limit / 1s);
    }
    co_return told;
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
