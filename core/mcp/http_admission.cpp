/*
 * Hands out seats and counts them in a state that the admission and its seats share, so a seat can
 * still give its place back after the admission is gone. A seat is made by arrive, given its job
 * by hold, moved by admit and released by its destructor, each under the one mutex. The pairs in
 * the state are indexed by whether the connection is foreign.
 */
#include "mcp/http_admission.h"

namespace tessaron::mcp {

struct HttpAdmission::Seat::State {
    const Limits limits;
    std::mutex mutex;
    std::list<Seat*> strangers[2];  ///< oldest first; of the user's account, and of others
    size_t calls[2] = {};
    size_t spares = 0;
};

HttpAdmission::HttpAdmission(Limits limits) : state_(std::make_shared<Seat::State>(limits)) {}

std::shared_ptr<HttpAdmission::Seat> HttpAdmission::arrive(bool foreign) {
    const std::lock_guard lock(state_->mutex);
    auto& strangers = state_->strangers[foreign];
    const size_t limit = foreign ? state_->limits.foreign_strangers : state_->limits.strangers;
    while (!strangers.empty() && strangers.size() >= limit) {
        Seat* oldest = strangers.front();
        strangers.pop_front();
        // Its list entry is gone, so the destructor must not erase it again.
        oldest->waiting_ = false;
        oldest->evicted_ = true;
        oldest->job_.cancel();
    }
    // Adds the entry first, because the seat needs its iterator; the lock keeps others from seeing
    // the null.
    strangers.push_back(nullptr);
    const auto entry = std::prev(strangers.end());
    std::shared_ptr<Seat> seat(new Seat(state_, entry, foreign));
    *entry = seat.get();
    return seat;
}

HttpAdmission::Seat::~Seat() {
    const std::lock_guard lock(state_->mutex);
    if (waiting_) state_->strangers[foreign_].erase(entry_);
    if (place_ == Place::call) --state_->calls[foreign_];
    if (place_ == Place::spare) --state_->spares;
}

void HttpAdmission::Seat::hold(Job job) {
    const std::lock_guard lock(state_->mutex);
    job_ = std::move(job);
    // The seat may have been evicted before its job was known, when there was nothing to cancel
    // yet.
    if (evicted_) job_.cancel();
}

HttpAdmission::Place HttpAdmission::Seat::admit() {
    const std::lock_guard lock(state_->mutex);
    // A repeated call gets the same answer and takes no second place.
    if (place_ != Place::stranger) return place_;
    if (evicted_) return place_ = Place::full;
    state_->strangers[foreign_].erase(entry_);
    waiting_ = false;
    const size_t calls = foreign_ ? state_->limits.foreign_calls : state_->limits.calls;
    if (state_->calls[foreign_] < calls) {
        ++state_->calls[foreign_];
        place_ = Place::call;
    } else if (!foreign_ && state_->spares < state_->limits.spares) {
        ++state_->spares;
        place_ = Place::spare;
    } else {
        place_ = Place::full;
    }
    return place_;
}

}  // namespace tessaron::mcp
