#include "mcp/http_admission.h"

namespace tessaron::mcp {

struct HttpAdmission::Seat::State {
    const Limits limits;
    std::mutex mutex;
    std::list<Seat*> strangers;  ///< oldest first
    size_t calls = 0;
    size_t spares = 0;
};

HttpAdmission::HttpAdmission(Limits limits) : state_(std::make_shared<Seat::State>(limits)) {}

std::shared_ptr<HttpAdmission::Seat> HttpAdmission::arrive() {
    const std::lock_guard lock(state_->mutex);
    while (!state_->strangers.empty() && state_->strangers.size() >= state_->limits.strangers) {
        Seat* oldest = state_->strangers.front();
        state_->strangers.pop_front();
        oldest->waiting_ = false;
        oldest->evicted_ = true;
        oldest->job_.cancel();
    }
    state_->strangers.push_back(nullptr);
    const auto entry = std::prev(state_->strangers.end());
    std::shared_ptr<Seat> seat(new Seat(state_, entry));
    *entry = seat.get();
    return seat;
}

HttpAdmission::Seat::~Seat() {
    const std::lock_guard lock(state_->mutex);
    if (waiting_) state_->strangers.erase(entry_);
    if (place_ == Place::call) --state_->calls;
    if (place_ == Place::spare) --state_->spares;
}

void HttpAdmission::Seat::hold(Job job) {
    const std::lock_guard lock(state_->mutex);
    job_ = std::move(job);
    if (evicted_) job_.cancel();
}

HttpAdmission::Place HttpAdmission::Seat::admit() {
    const std::lock_guard lock(state_->mutex);
    if (place_ != Place::stranger) return place_;
    if (evicted_) return place_ = Place::full;
    state_->strangers.erase(entry_);
    waiting_ = false;
    if (state_->calls < state_->limits.calls) {
        ++state_->calls;
        place_ = Place::call;
    } else if (state_->spares < state_->limits.spares) {
        ++state_->spares;
        place_ = Place::spare;
    } else {
        place_ = Place::full;
    }
    return place_;
}

}  // namespace tessaron::mcp
