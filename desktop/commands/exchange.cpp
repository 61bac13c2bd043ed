/*
 * Moves hosts, snippets and whole configurations in and out of the program. Host imports share
 * `import_hosts`, which does the storage work through `blocking` and announces the change; exports
 * build text and return it as the reply, writing no file. A bundle can go through two steps: a
 * review that lists its changes to agent settings, then the import, which takes the reviewed list
 * along.
 */
#include "base/async.h"
#include "base/text.h"
#include "commands/commands.h"
#include "exchange/bundle.h"
#include "exchange/host_import.h"
#include "exchange/record_lists.h"
#include "exchange/ssh_config_writer.h"
#include "exchange/xshell.h"
#include "mcp/http_runtime.h"
#include "session/core.h"
#include "session/session_registry.h"
#include "storage/host_store.h"

namespace tessaron {
namespace {

using HostViews = std::vector<HostView>;
using Flag = std::optional<bool>;

// Runs one import and emits the event only if it succeeded; a failure goes back unchanged. The
// callers' lambdas borrow their parameters by reference, so a caller must await this inside its
// own coroutine: returning the task directly would leave the lambda with dangling references.
Task<HostViews> import_hosts(App& app, std::function<Result<HostViews>()> import) {
    auto views = co_await blocking(std::move(import));
    if (views) app.emit("hosts-updated");
    co_return views;
}

Task<HostViews> import_foreign_text(App& app, std::string format, std::string content) {
    co_return co_await import_hosts(app, [&] { return import_competitor_hosts(app.storage(), format, content); });
}

Task<HostViews> import_ssh_config_file(App& app, std::optional<std::string> path) {
    co_return co_await import_hosts(app, [&] { return import_ssh_config(app.storage(), path); });
}

Task<HostViews> import_xshell_files(App& app, std::vector<std::string> paths) {
    co_return co_await import_hosts(app, [&] { return import_xshell_sessions(app.storage(), paths); });
}

Task<HostViews> import_hosts_json(App& app, Secret text, Flag merge) {
    // Merges unless told otherwise, so leaving the flag out does not ask for existing hosts to be
    // replaced.
    co_return co_await import_hosts(
        app, [&] { return import_hosts_from_json(app.storage(), text.text(), merge.value_or(true)); });
}

// Emits no event, unlike the host imports: the caller learns of the new snippets from the reply.
Task<std::vector<Snippet>> import_snippets_json(App& app, std::string text, Flag merge) {
    co_return co_await blocking([&] { return import_snippets_from_json(app.storage(), text, merge.value_or(true)); });
}

/// What an import would change that the user must say yes to first.
struct BundleReview {
    std::vector<SettingChange> agent_changes;

    void keys(auto& key) { key("agentChanges", agent_changes); }
};

// Opens the bundle and reports, without applying it. The import opens the text again by itself, so
// nothing is kept between the two commands.
Task<BundleReview> review_config_bundle(App& app, Secret text, std::optional<Secret> passphrase) {
    co_return co_await blocking([&] -> Result<BundleReview> {
        const auto payload = TRY(open_config_bundle(text.text(), passphrase.value_or("").text()));
        return BundleReview{agent_setting_changes(app.storage(), payload)};
    });
}

Task<ConfigBundleImportResult> import_config_bundle(App& app, Secret text, std::optional<Secret> passphrase, Flag merge,
                                                    std::optional<AgentSettings> agent_settings,
                                                    std::optional<std::vector<SettingChange>> reviewed) {
    // On failure the handler returns here, with no restart and no events. A missing
    // `agentSettings` means `ask`, where a cloud pull falls back to `keep`.
    const ConfigBundleImportResult result = CO_TRY(co_await blocking([&] {
        return apply_config_bundle(
            app.storage(), text.text(), passphrase.value_or("").text(), merge.value_or(true),
            {.agent_settings = agent_settings.value_or(AgentSettings::ask), .reviewed = std::move(reviewed)});
    }));
    // Only changed settings need the endpoint restarted, and that is awaited first. Both events
    // then go out even if the bundle changed hosts alone, which costs the front end no more than a
    // reload.
    if (result.settings_updated) co_await app.mcp_endpoint().restart();
    app.emit("hosts-updated");
    app.emit("settings-updated");
    co_return result;
}

Task<std::string> export_config_bundle(App& app, std::optional<ConfigBundleExportOptions> options) {
    co_return co_await blocking(
        [&] { return build_config_bundle(app.storage(), options.value_or(ConfigBundleExportOptions())); });
}

Task<std::string> export_hosts_json(App& app, Flag include_secrets) {
    // Secrets are included only on an explicit true. The list is built before any text, so a
    // failure returns no partial export.
    const auto hosts = CO_TRY(hosts_for_export(app.storage(), include_secrets.value_or(false)));
    co_return json::to_text(hosts, json::Style::pretty);
}

Task<std::string> export_snippets_json(App& app) {
    co_return json::to_text(*app.storage().snippets.read(), json::Style::pretty);
}

Task<std::string> export_ssh_config(App& app, std::optional<std::vector<std::string>> host_ids,
                                    std::optional<std::string> session_id, Flag include_notes) {
    const HostViews saved = list_host_views(app.storage());
    const bool notes = include_notes.value_or(true);
    // An id that names no SSH session is not an error: the saved hosts are exported instead. So
    // the same request gives the session's entry while it is open and the saved hosts once it is
    // gone. `host_ids` counts only in that second case.
    const auto session = app.core().sessions().get_ssh_session(non_blank(session_id).value_or(""));
    if (!session) co_return render_ssh_config(saved, host_ids.value_or(std::vector<std::string>()), notes);
    co_return render_session_ssh_config(saved, (*session)->info(), notes);
}

Task<std::string> export_xshell_xsh(App& app, std::string host_id) {
    const HostViews saved = list_host_views(app.storage());
    // The iterator points into `saved`, which therefore has to stay a local until the text is
    // rendered. An unknown id fails with the id in the message.
    const auto host = std::ranges::find(saved, host_id, &HostView::id);
    if (host == saved.end()) co_return fail("host not found: {}", host_id);
    co_return render_xshell_session(*host);
}

}  // namespace

// Host JSON and bundles need an unlocked vault in both directions. Snippets, foreign host lists,
// ssh config and Xshell files pass without that check, so a handler that starts to return secrets
// must change its rule here as well.
void add_exchange_commands(CommandTable& table) {
    table.add("import_competitor_hosts", {"format", "content"}, unguarded, import_foreign_text);
    table.add("import_ssh_config", {"customPath"}, unguarded, import_ssh_config_file);
    table.add("import_xshell_sessions", {"paths"}, unguarded, import_xshell_files);
    table.add("import_hosts_json", {"jsonStr", "merge"}, vault_guard, import_hosts_json);
    table.add("import_snippets_json", {"jsonStr", "merge"}, unguarded, import_snippets_json);
    table.add("review_config_bundle", {"rawJson", "passphrase"}, vault_guard, review_config_bundle);
    table.add("import_config_bundle", {"rawJson", "passphrase", "merge", "agentSettings", "reviewedChanges"},
              vault_guard, import_config_bundle);
    table.add("export_config_bundle", {"options"}, vault_guard, export_config_bundle);
    table.add("export_hosts_json", {"includeSecrets"}, vault_guard, export_hosts_json);
    table.add("export_snippets_json", unguarded, export_snippets_json);
    table.add("export_ssh_config", {"hostIds", "sessionId", "includeNotes"}, unguarded, export_ssh_config);
    table.add("export_xshell_xsh", {"hostId"}, unguarded, export_xshell_xsh);
}

}  // namespace tessaron
