#include "gtk_shell/backlog.h"

namespace tessaron::gtk {

/// About as much as a page digests without a visible pause.
constexpr size_t room = 1 << 20;

Message Backlog::track(Outgoing message) const {
    const size_t size = message.json.size() + message.output.size();
    state_->condition.update([&] { state_->bytes += size; });
    return {new Outgoing(std::move(message)), [state = state_, size](const Outgoing* taken) {
                state->condition.update([&] { state->bytes -= size; });
                delete taken;
            }};
}

Task<void> Backlog::wait_for_room() const {
    return state_->condition.wait_until([state = state_] { return state->bytes < room; });
}

}  // namespace tessaron::gtk
