#include "mcp/calls_in_flight.h"

#include <algorithm>

#include "base/record.h"

namespace tessaron::mcp {
namespace {

/// Cancellations kept for calls not yet listed: the most, the most for one client, and how long each is kept.
constexpr size_t most_early = 1024;
constexpr size_t most_early_of_one = 64;
constexpr auto early_lifetime = std::chrono::seconds(30);

/// The client whose bound a cancellation counts against. A scope that begins with a line feed is one request's own,
/// made for a client that names no session: all such clients share one bound.
std::string_view client_of(std::string_view session_id) {
    return session_id.starts_with('\n') ? std::string_view("\n") : session_id;
}

}  // namespace

CallsInFlight::Entry::Entry(CallsInFlight& calls, std::string key) : calls_(calls), key_(std::move(key)) {
    const auto state = calls_.state_.lock();
    state->calls.emplace(key_, cancelled_);
    const auto early = std::ranges::find(state->early, key_, &Early::key);
    if (early != state->early.end()) {
        state->early.erase(early);
        cancelled_->event.set();
    }
}

std::optional<std::string> CallsInFlight::Entry::given_up() const {
    return *cancelled_->given_up.lock();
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
    std::vector<std::shared_ptr<Stop>> cancelled;
    {
        const std::string key = key_of(session_id, id);
        const auto state = state_.lock();
        const auto [first, last] = state->calls.equal_range(key);
        for (auto call = first; call != last; ++call) cancelled.push_back(call->second);
        if (cancelled.empty() && std::ranges::find(state->early, key, &Early::key) == state->early.end()) {
            keep_early(state->early, {key, std::string(client_of(session_id)), std::chrono::steady_clock::now()});
        }
    }
    for (const auto& stop : cancelled) stop->event.set();
    return !cancelled.empty();
}

size_t CallsInFlight::give_up_all(const std::string& reason) {
    std::vector<std::shared_ptr<Stop>> given_up;
    {
        const auto state = state_.lock();
        for (const auto& [key, stop] : state->calls) {
            // One that its client has cancelled already stays so.
            if (!stop->event.is_set()) given_up.push_back(stop);
        }
    }
    for (const auto& stop : given_up) {
        *stop->given_up.lock() = reason;
        stop->event.set();
    }
    return given_up.size();
}

void CallsInFlight::keep_early(std::deque<Early>& early, Early cancellation) {
    while (!early.empty() && cancellation.at - early.front().at > early_lifetime) early.pop_front();
    std::map<std::string_view, size_t> held;
    for (const Early& one : early) ++held[one.client];
    // Room is made by the client's own oldest once it holds its share; else, when the store is full, by the oldest of
    // the client that holds most.
    std::optional<std::string> gives_way;
    if (held[cancellation.client] >= most_early_of_one) {
        gives_way = cancellation.client;
    } else if (early.size() >= most_early) {
        gives_way = std::ranges::max_element(held, {}, &std::pair<const std::string_view, size_t>::second)->first;
    }
    if (gives_way) early.erase(std::ranges::find(early, *gives_way, &Early::client));
    early.push_back(std::move(cancellation));
}

}  // namespace tessaron::mcp
