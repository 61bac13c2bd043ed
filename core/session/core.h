#pragma once

#include <memory>

#include "base/task.h"

namespace tessaron {

/// The one object that the rest of the back end talks to: it owns the stores and the registries.
class TessaronCore {
public:
    static Result<std::unique_ptr<TessaronCore>> create(const Path& data_dir);

    /// The vault guard: fails while the vault is locked, and otherwise counts as activity.
    Result<void> ensure_vault_unlocked();

    /// Closes whatever is still open, in bounded time.
    Async<> shutdown();
};

}  // namespace tessaron
