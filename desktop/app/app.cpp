#include "app/app.h"

#include <thread>

#include "app/window_handover.h"
#include "base/async.h"
#include "cloud/account.h"
#include "cloud/usage_ping.h"
#include "diagnostics/app_log.h"
#include "diagnostics/crash_report.h"
#include "mcp/http_runtime.h"
#include "session/core.h"
#include "ssh/connector.h"
#include "storage/data_folder.h"
#include "storage/folder_access.h"
#include "storage/folder_owner.h"

namespace tessaron {
namespace {

Failure report_failed_start(const CoreError& cause) {
    append_log_line("ERROR", fmt::format("Fatal TessaronCore storage initialization error: {}", cause));
    CoreError error = cause.context("Tessaron storage initialization failed");
    report_panic(fmt::format("Failed to setup app: error encountered during setup hook: {}", error));
    return fail(std::move(error));
}

/// How long a start waits for a holder of the data folder that is about to let go of it.
constexpr Duration folder_patience = 3s;

/// A console bridge that serves from the folder is asked to let go of it; another holder is given a moment.
Result<std::unique_ptr<TessaronCore>> open_core(const Path& data_dir) {
    const auto deadline = std::chrono::steady_clock::now() + folder_patience;
    for (bool asked = false;;) {
        auto core = TessaronCore::create(data_dir);
        if (core || !is_folder_in_use(core.error()) || std::chrono::steady_clock::now() > deadline) return core;
        if (!asked) {
            asked = true;
            if (block_on(ask_bridge_to_let_go(data_dir)).value_or(false)) continue;
        }
        std::this_thread::sleep_for(100ms);
    }
}

Path chosen_data_dir(const StartOptions& options) {
    return options.data_dir ? *options.data_dir : choose_data_dir();
}

}  // namespace

bool App::hand_over(const StartOptions& options) {
    return block_on(hand_over_to_owner(chosen_data_dir(options))).value_or(false);
}

bool App::is_folder_lent(const StartOptions& options) {
    const auto holder = FolderOwner::contact(chosen_data_dir(options));
    return holder && holder->kind == "bridge";
}

void App::wait_for_folder(const StartOptions& options) {
    std::ignore = block_on(ask_bridge_to_let_go(chosen_data_dir(options)));
}

Result<std::unique_ptr<App>> App::start(Shell& shell, const StartOptions& options) {
    const Path data_dir = chosen_data_dir(options);
    const bool portable = is_in_portable_config_dir(data_dir);
    // The log is the first thing made in the folder.
    if (const auto way = check_way_to_data_folder(data_dir); !way) return report_failed_start(way.error());
    init_logging(data_dir, portable);
    auto core = open_core(data_dir);
    if (!core) return report_failed_start(core.error());
    return std::unique_ptr<App>(new App(shell, *std::move(core), portable, options));
}

App::App(Shell& shell, std::unique_ptr<TessaronCore> core, bool portable, const StartOptions& options)
    : shell_(shell), core_(std::move(core)), portable_(portable) {
    core_->ssh_connector().set_auth_prompt(sink("ssh-auth-prompt"));

    mcp::McpSinks sinks{
        .approval_prompt = sink("mcp-approval-prompt"),
        .audit = sink("mcp-audit"),
        .host_key_prompt = sink("host-key-verify"),
        .transfer_progress = sink("transfer-progress"),
        .sessions_changed = [this] { emit("sessions-updated"); },
        .settings_changed = [this] { emit("settings-updated"); },
        .approval_closed =
            [this](const std::string& prompt_id) {
                emit("mcp-approval-closed", json::Value(json::Object{{"promptId", prompt_id}}));
            },
    };
    mcp_service_ = std::make_unique<mcp::McpService>(*core_, std::move(sinks));
    mcp_endpoint_ = std::make_unique<mcp::McpHttpRuntime>(*mcp_service_);
    spawn([this] { return mcp_endpoint_->restart(); });

    maker_services_ = std::make_unique<cloud::MakerServices>(cloud::maker_services(options.services_origin));
    maker_account_ = std::make_unique<cloud::MakerAccount>(storage(), *maker_services_);
    usage_ping_ = spawn([this] { return cloud::fleet_telemetry_task(storage(), *maker_services_, portable_); });
    handovers_ = spawn([this, window = options.main_window] {
        return serve_window_handovers(storage().owner, [this, window]() -> Task<void> {
            CO_TRY(co_await shell_.show_window(window));
            co_return ok();
        });
    });
}

App::~App() = default;

CoreStorage& App::storage() {
    return core_->storage();
}

Async<> App::shutdown() {
    usage_ping_.cancel();
    handovers_.cancel();
    co_await usage_ping_.insist();
    co_await handovers_.insist();
    co_await mcp_endpoint_->shut_down();
    co_await core_->shutdown();
    // The tools that were running have just lost their sessions, and still have to be audited.
    std::ignore = co_await with_timeout(2s, mcp_endpoint_->wait_for_calls());
}

}  // namespace tessaron
