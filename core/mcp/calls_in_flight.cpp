#include "mcp/calls_in_flight.h"

#include <algorithm>

#include "base/record.h"

namespace tessaron::mcp {
namespace {

/// Cancellations kept for calls not yet listed: the most, and how long each is kept.
constexpr size_t most_early = 1024;
constexpr auto early_lifetime = std::chrono::seconds(30);

}  // namespace

CallsInFlight::Entry::Entry(CallsInFlight& calls, std::string key) : calls_(calls), key_(std::move(key)) {
    const auto state = calls_.state_.lock();
    state->calls.emplace(key_, cancelled_);
    const auto early = std::ranges::find(state->early, key_, &Early::key);
    if (early != state->early.end()) {
        state->early.erase(early);
        cancelled_->set();
    }
}

CallsInFlight::Entry::~Entry() {
    const auto state = calls_.state_.lock();
    const auto [first, last] = state->calls.equal_range(key_);
    for (auto call = first; call != last; ++call) {
        if (call->second == cancelled_) {
            state->calls.erase(call);
            break;
        }
    }
}

std::string CallsInFlight::key_of(std::string_view session_id, const json::Value& id) {
    // The number 7 and the text "7" are different ids, and a session id holds no line break.
    return fmt::format("{}\n{}", session_id, json::to_text(id));
}

std::unique_ptr<CallsInFlight::Entry> CallsInFlight::enter(std::string_view session_id, const json::Value& id) {
    return std::make_unique<Entry>(*this, key_of(session_id, id));
}

bool CallsInFlight::cancel(std::string_view session_id, const json::Value& id) {
    std::vector<std::shared_ptr<Event>> cancelled;
    {
        const std::string key = key_of(session_id, id);
        const auto state = state_.lock();
        const auto [first, last] = state->calls.equal_range(key);
        for (auto call = first; call != last; ++call) cancelled.push_back(call->second);
        if (cancelled.empty()) {
            const auto now = std::chrono::steady_clock::now();
            auto& early = state->early;
            while (!early.empty() && (early.size() >= most_early || now - early.front().at > early_lifetime)) {
                early.pop_front();
            }
            if (std::ranges::find(early, key, &Early::key) == early.end()) early.push_back({key, now});
        }
    }
    for (const auto& event : cancelled) event->set();
    return !cancelled.empty();
}

}  // namespace tessaron::mcp
