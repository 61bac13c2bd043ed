#include "mcp/calls_in_flight.h"

#include "base/record.h"

namespace tessaron::mcp {

CallsInFlight::Entry::Entry(CallsInFlight& calls, std::string key) : calls_(calls), key_(std::move(key)) {
    calls_.calls_.lock()->emplace(key_, cancelled_);
}

CallsInFlight::Entry::~Entry() {
    const auto calls = calls_.calls_.lock();
    const auto [first, last] = calls->equal_range(key_);
    for (auto call = first; call != last; ++call) {
        if (call->second == cancelled_) {
            calls->erase(call);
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
        const auto calls = calls_.lock();
        const auto [first, last] = calls->equal_range(key_of(session_id, id));
        for (auto call = first; call != last; ++call) cancelled.push_back(call->second);
    }
    for (const auto& event : cancelled) event->set();
    return !cancelled.empty();
}

}  // namespace tessaron::mcp
