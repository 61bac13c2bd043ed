#include "gtk_shell/backlog.h"

namespace tessaron::gtk {

/// About as much as a page digests without a visible pause.
constexpr size_t room = 1 << 20;

Message Backlog::track(std::string text) const {
    state_->condition.update([&] { state_->bytes += text.size(); });
    return {new std::string(std::move(text)), [state = state_](const std::string* taken) {
                state->condition.update([&] { state->bytes -= taken->size(); });
                delete taken;
            }};
}

Task<void> Backlog::wait_for_room() const {
    return state_->condition.wait_until([state = state_] { return state->bytes < room; });
}

}  // namespace tessaron::gtk
