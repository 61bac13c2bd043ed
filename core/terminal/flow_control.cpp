#include "terminal/flow_control.h"

#include "base/async.h"

namespace tessaron {

void FlowControl::set_paused(bool paused) {
    condition_.update([&] {
        paused_ = paused && !released_;
        ++requests_;
    });
}

void FlowControl::release() {
    condition_.read([this] { released_ = true; });
    set_paused(false);
}

Task<void> FlowControl::wait_while_paused() {
    for (;;) {
        const auto [paused, seen] = condition_.read([this] { return std::pair(paused_, requests_); });
        if (!paused) co_return ok();
        if (co_await with_timeout(pause_lifetime_, condition_.wait_until([&] { return requests_ != seen; }))) continue;
        CO_TRY(co_await check_cancelled());
        condition_.read([&] { paused_ = paused_ && requests_ != seen; });
    }
}

}  // namespace tessaron
