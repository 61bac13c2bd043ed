#pragma once

#include <list>
#include <memory>
#include <mutex>

#include "base/job.h"

namespace tessaron::mcp {

/// Which connections the endpoint serves, so that nobody without the token can crowd out the user's own agents, and a
/// cancellation is heard however many calls are waiting. Usable from any thread.
///
/// A connection is a stranger until its request shows the token. Strangers have a few places; when they are all held,
/// the stranger that came first gives way to the newcomer, so a flood of connections that show nothing churns among
/// itself while a request with the token, which comes at once, is read. A connection that shows the token takes a
/// place for a call; when every one is held it takes a spare place instead, in which a notification (a cancellation
/// above all) is still answered, and a request is told that the endpoint is full. Connections from other accounts of
/// the machine, or whose account cannot be told, have places of their own, fewer and without spares, so that even with
/// the token they crowd out nobody else.
class HttpAdmission {
public:
    struct Limits {
        size_t strangers = 64;
        size_t calls = 256;
        size_t spares = 64;
        size_t foreign_strangers = 32;
        size_t foreign_calls = 16;
    };

    enum class Place { stranger, call, spare, full };

    /// A connection's place, given back when the last copy is dropped.
    class Seat {
    public:
        ~Seat();
        Seat(const Seat&) = delete;
        Seat& operator=(const Seat&) = delete;

        /// The job that serves the connection, cancelled if it has to give way.
        void hold(Job job);
        /// Once the request has shown the token: the place it then takes. Only the first call moves it.
        Place admit();

    private:
        friend class HttpAdmission;
        struct State;
        Seat(std::shared_ptr<State> state, std::list<Seat*>::iterator entry, bool foreign)
            : state_(std::move(state)), entry_(entry), foreign_(foreign) {}

        const std::shared_ptr<State> state_;
        std::list<Seat*>::iterator entry_;  ///< among the strangers, while it is one
        const bool foreign_;
        Place place_ = Place::stranger;
        bool waiting_ = true;  ///< still among the strangers
        bool evicted_ = false;
        Job job_;
    };

    explicit HttpAdmission(Limits limits);

    /// The seat of a connection just accepted, as a stranger's. Makes room by cancelling the oldest stranger of the
    /// same kind. `foreign` unless the connection is known to come from the user's own account.
    std::shared_ptr<Seat> arrive(bool foreign = false);

private:
    std::shared_ptr<Seat::State> state_;
};

}  // namespace tessaron::mcp
