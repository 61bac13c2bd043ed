#pragma once

#include "base/guarded.h"
#include "tunnel/tunnel_records.h"

namespace tessaron {

/// What is known of one tunnel, and who is told. Usable from any thread.
class TunnelState {
public:
    TunnelState(TunnelInfo info, TunnelUpdateFn on_update) : info_(std::move(info)), on_update_(std::move(on_update)) {}

    TunnelInfo snapshot() const { return info_.copy(); }

    void change(auto edit) { edit(*info_.lock()); }

    /// Reports under the lock, so that an older state never arrives after a newer one.
    void report() const {
        if (on_update_) on_update_(*info_.lock());
    }

    void change_and_report(auto edit) {
        change(edit);
        report();
    }

private:
    Guarded<TunnelInfo> info_;
    const TunnelUpdateFn on_update_;
};

}  // namespace tessaron
