#include "terminal/output_pump.h"

#include "base/async.h"

namespace tessaron {
namespace {

constexpr size_t read_size = 64 * 1024;

/// A reader and a timekeeper that share one batch, and one strand.
class OutputPump {
public:
    OutputPump(ByteStream& stream, PumpHooks hooks, Duration batch_delay)
        : stream_(stream), hooks_(std::move(hooks)), batch_delay_(batch_delay) {}

    Task<void> run() {
        const auto ended = co_await race(read_to_end(), deliver_when_due());
        deliver();
        co_return ended;
    }

private:
    using Clock = std::chrono::steady_clock;

    Task<void> read_to_end() {
        std::vector<char> buffer(read_size);
        for (;;) {
            CO_TRY(co_await hooks_.wait_for_room());
            const size_t size = CO_TRY(co_await stream_.read(buffer));
            if (size == 0) co_return ok();
            add({buffer.data(), size});
            // A stream that always has more would otherwise keep this thread to itself.
            if (batch_.empty()) CO_TRY(co_await yield_now());
        }
    }

    void add(std::string_view bytes) {
        const bool starts_batch = batch_.empty();
        batch_ += bytes;
        if (batch_.size() >= full_batch_size) return deliver();
        if (!starts_batch) return;
        due_ = Clock::now() + batch_delay_;
        batch_started_.notify_all();
    }

    Task<void> deliver_when_due() {
        for (;;) {
            CO_TRY(co_await batch_started_.wait_until([this] { return !batch_.empty(); }));
            CO_TRY(co_await sleep_for(due_ - Clock::now()));
            if (Clock::now() >= due_) deliver();
        }
    }

    void deliver() {
        if (!batch_.empty()) hooks_.deliver(batch_);
        batch_.clear();
    }

    ByteStream& stream_;
    const PumpHooks hooks_;
    const Duration batch_delay_;
    std::string batch_;
    Clock::time_point due_;
    Condition batch_started_;
};

}  // namespace

Task<void> pump_output(ByteStream& stream, PumpHooks hooks, Duration batch_delay) {
    OutputPump pump(stream, std::move(hooks), batch_delay);
    co_return co_await pump.run();
}

}  // namespace tessaron
