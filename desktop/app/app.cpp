#include "app/app.h"

#include "diagnostics/app_log.h"
#include "diagnostics/crash_report.h"
#include "session/core.h"
#include "ssh/connector.h"
#include "storage/data_folder.h"

namespace tessaron {
namespace {

Failure report_failed_start(const CoreError& cause) {
    append_log_line("ERROR", fmt::format("Fatal TessaronCore storage initialization error: {}", cause));
    CoreError error = cause.context("Tessaron storage initialization failed");
    report_panic(fmt::format("Failed to setup app: error encountered during setup hook: {}", error));
    return fail(std::move(error));
}

}  // namespace

Result<std::unique_ptr<App>> App::start(Shell& shell, const StartOptions& options) {
    const Path data_dir = options.data_dir ? *options.data_dir : choose_data_dir();
    const bool portable = is_in_portable_config_dir(data_dir);
    init_logging(data_dir, portable);
    auto core = TessaronCore::create(data_dir);
    if (!core) return report_failed_start(core.error());
    return std::unique_ptr<App>(new App(shell, *std::move(core), portable));
}

App::App(Shell& shell, std::unique_ptr<TessaronCore> core, bool portable)
    : shell_(shell), core_(std::move(core)), portable_(portable) {
    core_->ssh_connector().set_auth_prompt(sink("ssh-auth-prompt"));
}

App::~App() = default;

CoreStorage& App::storage() {
    return core_->storage();
}

Async<> App::shutdown() {
    co_await core_->shutdown();
}

}  // namespace tessaron
