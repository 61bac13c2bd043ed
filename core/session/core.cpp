#include "session/core.h"

namespace tessaron {

Result<std::unique_ptr<TessaronCore>> TessaronCore::create(const Path&) {
    return std::make_unique<TessaronCore>();
}

Result<void> TessaronCore::ensure_vault_unlocked() {
    return ok();
}

Async<> TessaronCore::shutdown() {
    co_return;
}

}  // namespace tessaron
