#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/condition.h"
#include "base/guarded.h"
#include "base/json.h"

namespace tessaron::mcp {

/// The tools/call requests being answered, by MCP session and request id, so that their client can cancel them.
/// Usable from any thread.
class CallsInFlight {
public:
    /// One call, listed for as long as this lives.
    class Entry {
    public:
        Entry(CallsInFlight& calls, std::string key);
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        ~Entry();

        /// Succeeds once the client has cancelled the call.
        Task<void> cancelled() const { return cancelled_->wait(); }
        bool is_cancelled() const { return cancelled_->is_set(); }

    private:
        CallsInFlight& calls_;
        const std::string key_;
        const std::shared_ptr<Event> cancelled_ = std::make_shared<Event>();
    };

    /// Lists a call. The id is the request's, of any type.
    std::unique_ptr<Entry> enter(std::string_view session_id, const json::Value& id);

    /// Tells every call listed under that id that its client has given up on it. False when there was none; the
    /// cancellation is then kept for a while, since over HTTP it may overtake its request, and a call listed under
    /// that id soon after starts cancelled.
    /// Each client keeps a bounded number of those, and a client that floods the store gives way first, so that no
    /// client can push out another's.
    bool cancel(std::string_view session_id, const json::Value& id);

private:
    struct Early {
        std::string key;
        std::string client;  ///< whose bound it counts against: the session, or all that have none
        std::chrono::steady_clock::time_point at;
    };
    struct State {
        std::multimap<std::string, std::shared_ptr<Event>> calls;
        std::deque<Early> early;  ///< cancellations that came before their call, oldest first
    };

    static std::string key_of(std::string_view session_id, const json::Value& id);
    static void keep_early(std::deque<Early>& early, Early cancellation);

    Guarded<State> state_;
};

}  // namespace tessaron::mcp
