#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/condition.h"
#include "base/guarded.h"
#include "base/json.h"

namespace tessaron::mcp {

/// The tools/call requests being answered, by MCP session and request id, so that their client can cancel them.
/// Usable from any thread.
class CallsInFlight {
private:
    struct Stop {
        Event event;
        Guarded<std::optional<std::string>> given_up;
    };

public:
    /// One call, listed for as long as this lives.
    class Entry {
    public:
        Entry(CallsInFlight& calls, std::string key);
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();

        /// Succeeds once the client has cancelled the call, or it was given up here.
        Task<void> cancelled() const { return cancelled_->event.wait(); }
        bool is_cancelled() const { return cancelled_->event.is_set(); }
        /// Why it was given up, when it was given up here rather than by its client, which is then still answered.
        std::optional<std::string> given_up() const;

    private:
        CallsInFlight& calls_;
        const std::string key_;
        const std::shared_ptr<Stop> cancelled_ = std::make_shared<Stop>();
    };

    /// Lists a call. The id is the request's, of any type.
    std::unique_ptr<Entry> enter(std::string_view session_id, const json::Value& id);

    /// Tells every call listed under that id that its client has given up on it. False when there was none; the
    /// cancellation is then kept for a while, since over HTTP it may overtake its request, and a call listed under
    /// that id soon after starts cancelled.
    /// Each client keeps a bounded number of those, and a client that floods the store gives way first, so that no
    /// client can push out another's.
    bool cancel(std::string_view session_id, const json::Value& id);

    /// Gives up every call listed now, for `reason`, each as its client's cancellation would; but their clients, who
    /// asked for nothing, are answered. How many there were.
    size_t give_up_all(const std::string& reason);

private:
    struct Early {
        std::string key;
        std::string client;  ///< whose bound it counts against: the session, or all that have none
        std::chrono::steady_clock::time_point at;
    };
    struct State {
        std::multimap<std::string, std::shared_ptr<Stop>> calls;
        std::deque<Early> early;  ///< cancellations that came before their call, oldest first
    };

    static std::string key_of(std::string_view session_id, const json::Value& id);
    static void keep_early(std::deque<Early>& early, Early cancellation);

    Guarded<State> state_;
};

}  // namespace tessaron::mcp
