#pragma once

#include <map>

#include "base/guarded.h"
#include "terminal/pane.h"

namespace tessaron {

/// The open panes of every kind, by the id that the front end chose. Usable from any thread.
class PaneRegistry {
public:
    /// Closes the pane that has this id, if any, and waits until its end has been reported. Called before the id goes
    /// to a new pane, so that nothing of the old one can be taken for the new one's.
    Task<void> vacate(const std::string& pane_id);

    /// Registers the pane and runs it. It can no longer be found when its end is reported.
    void start(const PanePtr& pane, PaneSinks sinks);

    /// Null when no such pane is open.
    PanePtr find(const std::string& pane_id) const;

    /// These fail when no such pane is open.
    Result<PanePtr> get(const std::string& pane_id) const;
    Task<void> write_pane_input(std::string pane_id, std::string bytes);
    /// An unknown pane is no error for these.
    Task<void> resize(std::string pane_id, TerminalSize size);
    void close(const std::string& pane_id);
    void close_panes_of(const std::string& session_id);

    /// Closes every pane and waits until their ends have been reported.
    Task<void> close_all();

private:
    /// A closed pane stays here until it has ended, for `vacate` to find.
    struct Entry {
        PanePtr pane;
        bool closed = false;
    };

    void close_where(const std::function<bool(const Pane&)>& chosen);

    Guarded<std::map<std::string, Entry>> panes_;
    JobSet running_;
};

}  // namespace tessaron
