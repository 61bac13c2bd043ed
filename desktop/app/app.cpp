#include "app/app.h"

#include "session/core.h"

namespace tessaron {

Result<std::unique_ptr<App>> App::start(Shell& shell, const StartOptions& options) {
    auto core = TRY(TessaronCore::create(options.data_dir.value_or(Path())));
    return std::unique_ptr<App>(new App(shell, std::move(core)));
}

App::App(Shell& shell, std::unique_ptr<TessaronCore> core) : shell_(shell), core_(std::move(core)) {}

App::~App() = default;

Async<> App::shutdown() {
    co_await core_->shutdown();
}

}  // namespace tessaron
