#include "session/core.h"

#include "base/log.h"

namespace tessaron {

Result<std::unique_ptr<TessaronCore>> TessaronCore::create(const Path& data_dir) {
    log_info("tessaron_core", "Initializing TessaronCore storage");
    auto storage = TRY(open_core_storage(data_dir));
    return std::unique_ptr<TessaronCore>(new TessaronCore(std::move(storage)));
}

TessaronCore::TessaronCore(std::shared_ptr<CoreStorage> storage) : storage_(std::move(storage)) {}

Async<> TessaronCore::shutdown() {
    co_return;
}

}  // namespace tessaron
