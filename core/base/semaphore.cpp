/*
 * Hands out permits in order of arrival through a queue of events under one mutex. Acquiring joins
 * the queue and then waits outside the lock; dropping a permit frees its place and admits the next
 * waiter.
 */
#include "base/semaphore.h"

#include <list>

#include "base/condition.h"

namespace tessaron {

struct Semaphore::State {
    /// Admits waiters while there is room. Needs the lock.
    void admit() {
        for (; taken < limit && !queue.empty(); queue.pop_front()) {
            ++taken;
            queue.front()->set();
        }
    }

    std::mutex mutex;
    size_t limit = 0;
    size_t taken = 0;
    std::list<std::shared_ptr<Event>> queue;
};

Semaphore::Semaphore(size_t limit) : state_(std::make_shared<State>()) {
    state_->limit = limit;
}

Task<Semaphore::Permit> Semaphore::acquire() {
    const auto admitted = std::make_shared<Event>();
    Permit permit;
    {
        const std::lock_guard lock(state_->mutex);
        const auto place = state_->queue.insert(state_->queue.end(), admitted);
        // The permit exists before the wait, so a cancelled wait cleans up too: its event is
        // either set, and the place is given back, or still queued, and `place` is erased.
        permit = Permit(admitted.get(), [state = state_, admitted, place](void*) {
            const std::lock_guard release_lock(state->mutex);
            if (admitted->is_set()) {
                --state->taken;
            } else {
                state->queue.erase(place);
            }
            state->admit();
        });
        state_->admit();
    }
    CO_TRY(co_await admitted->wait());
    co_return permit;
}

}  // namespace tessaron
