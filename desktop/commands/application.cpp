/*
 * Answers questions about the program itself: where its data lies, what build and system it runs
 * on, and what a diagnostics report says. The handlers read the shared storage through `app` and
 * pass file work to `blocking`, whose lambdas borrow from the coroutine's frame; the frame stays
 * alive because each handler awaits them.
 */
#include "base/async.h"
#include "base/paths.h"
#include "base/product.h"
#include "commands/commands.h"
#include "diagnostics/app_log.h"
#include "diagnostics/report.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "session/core.h"
#include "session/session_registry.h"

namespace tessaron {
namespace {

// The reply to `get_app_meta`. The first four fields fill themselves from the build and the
// platform, so the handler sets just the other four.
struct AppMeta {
    std::string_view version = product::version;
    std::string_view identifier = product::identifier;
    std::string_view os = platform::os_name();
    std::string_view arch = platform::architecture_name();
    bool portable = false;
    std::string data_dir;
    std::string logs_dir;
    // A view that leaves the handler with the reply, so the text behind it must outlast the call.
    std::string_view vault_protection_mode;

    // These strings are the names the front end reads; renaming a field in C++ leaves them as they
    // are, while changing a string breaks its reader.
    void keys(auto& key) {
        key("version", version);
        key("identifier", identifier);
        key("os", os);
        key("arch", arch);
        key("portable", portable);
        key("dataDir", data_dir);
        key("logsDir", logs_dir);
        key("vaultProtectionMode", vault_protection_mode);
    }
};

Task<AppMeta> get_app_meta(App& app) {
    const Path& data_dir = app.storage().data_dir;
    const std::string_view protection = co_await blocking([&] { return vault_protection_mode(data_dir); });
    co_return AppMeta{
        .portable = app.is_portable(),
        .data_dir = display_path(data_dir),
        .logs_dir = display_path(logs_folder(data_dir)),
        .vault_protection_mode = protection,
    };
}

Task<void> open_data_dir(App& app) {
    co_return with_context(co_await app.shell().open_folder(app.storage().data_dir), "failed opening config directory");
}

Task<void> open_logs_dir(App& app) {
    const Path folder = logs_folder(app.storage().data_dir);
    // The folder may not exist before the first log is written, so it is made first. The outcome
    // is ignored because opening the folder comes next and reports its own failure.
    co_await blocking([&] { std::ignore = platform::create_folders(folder, platform::Access::owner_only); });
    co_return with_context(co_await app.shell().open_folder(folder), "failed opening logs directory");
}

Task<std::string> export_diagnostics_report(App& app) {
    const CoreStorage& storage = app.storage();
    // Two counts and a flag are all the report learns here of hosts, sessions and settings. They
    // are read one after the other, so a change in between can show in one and not in another.
    const DiagnosticsSummary summary{
        .saved_hosts = storage.hosts.read()->size(),
        .active_sessions = app.core().sessions().list_active_sessions().size(),
        .mcp_enabled = storage.settings.read()->mcp.enabled,
    };
    co_return co_await blocking([&] { return build_diagnostics_report(storage.data_dir, app.is_portable(), summary); });
}

}  // namespace

// None of these needs the vault, so folders and diagnostics stay within reach while it is locked.
void add_application_commands(CommandTable& table) {
    table.add("get_data_dir", unguarded, [](App& app) { return display_path(app.storage().data_dir); });
    table.add("get_app_meta", unguarded, get_app_meta);
    table.add("open_data_dir", unguarded, open_data_dir);
    table.add("open_logs_dir", unguarded, open_logs_dir);
    table.add("export_diagnostics_report", unguarded, export_diagnostics_report);
}

}  // namespace tessaron
