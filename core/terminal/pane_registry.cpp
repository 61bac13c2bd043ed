/*
 * Keeps a map from pane id to pane and runs each registered pane as a job. An entry is first
 * marked closed, which hides it from `find`, and is erased only after the pane's end was reported,
 * so that `vacate` can still find it and wait. The map's lock is let go before a pane is closed or
 * waited for.
 */
#include "terminal/pane_registry.h"

namespace tessaron {

Task<void> PaneRegistry::vacate(const std::string& pane_id) {
    PanePtr old;
    {
        const auto panes = panes_.lock();
        const auto entry = panes->find(pane_id);
        if (entry == panes->end()) co_return ok();
        entry->second.closed = true;
        old = entry->second.pane;
    }
    old->close_as_replaced();
    // `Pane::run` sets this event after the closed sink has returned, so by then `start`'s wrapper
    // has erased the old entry too.
    co_return co_await old->wait_ended();
}

void PaneRegistry::start(const PanePtr& pane, PaneSinks sinks) {
    // Hides the pane, reports its end, then erases it. The pane is matched by address, not by id,
    // so a newer pane under the same id is left alone.
    sinks.closed = [this, report = std::move(sinks.closed)](Pane& ended, CloseReason reason) {
        close_where([&](const Pane& other) { return &other == &ended; });
        report(ended, std::move(reason));
        std::erase_if(*panes_.lock(), [&](const auto& entry) { return entry.second.pane.get() == &ended; });
    };
    panes_.lock()->insert_or_assign(pane->id(), Entry{pane});
    running_.spawn([pane, sinks = std::move(sinks)]() mutable { return pane->run(std::move(sinks)); });
}

PanePtr PaneRegistry::find(const std::string& pane_id) const {
    const auto panes = panes_.lock();
    const auto entry = panes->find(pane_id);
    return entry == panes->end() || entry->second.closed ? nullptr : entry->second.pane;
}

Result<PanePtr> PaneRegistry::get(const std::string& pane_id) const {
    if (PanePtr pane = find(pane_id)) return pane;
    return fail("terminal pane not found: {}", pane_id);
}

Task<void> PaneRegistry::write_pane_input(std::string pane_id, std::string bytes) {
    const PanePtr pane = CO_TRY(get(pane_id));
    co_return co_await pane->write(bytes);
}

Task<void> PaneRegistry::resize(std::string pane_id, TerminalSize size) {
    if (const PanePtr pane = find(pane_id)) co_return co_await pane->resize(size);
    co_return ok();
}

void PaneRegistry::close(const std::string& pane_id) {
    close_where([&](const Pane& pane) { return pane.id() == pane_id; });
}

void PaneRegistry::close_panes_of(const std::string& session_id) {
    close_where([&](const Pane& pane) { return pane.session_id() == session_id; });
}

Task<void> PaneRegistry::close_all() {
    close_where([](const Pane&) { return true; });
    return running_.wait();
}

void PaneRegistry::close_where(const std::function<bool(const Pane&)>& chosen) {
    // Collected under the lock and closed after it, because the closed sink of an ending pane
    // takes the same lock.
    std::vector<PanePtr> closing;
    {
        const auto panes = panes_.lock();
        for (auto& [id, entry] : *panes) {
            // The exchange picks a pane only the first time, so closing an id twice calls
            // `Pane::close` once from here.
            if (chosen(*entry.pane) && !std::exchange(entry.closed, true)) closing.push_back(entry.pane);
        }
    }
    for (const PanePtr& pane : closing) pane->close();
}

}  // namespace tessaron
