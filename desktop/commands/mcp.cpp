#include "base/async.h"
#include "commands/commands.h"
#include "crypto/random.h"
#include "mcp/catalog.h"
#include "mcp/dispatch.h"
#include "mcp/http_runtime.h"
#include "storage/settings_store.h"

namespace tessaron {
namespace {

Async<mcp::McpServerStatus> get_status(App& app) {
    co_return co_await blocking([&] { return app.mcp_endpoint().status(); });
}

Task<mcp::McpServerStatus> regenerate_token(App& app) {
    const auto replace_token = [](AppSettings& settings) {
        settings.mcp.auth_token = random_hex_token();
        return ok();
    };
    CO_TRY(co_await blocking([&] { return app.storage().settings.commit(replace_token); }));
    co_await app.mcp_endpoint().restart();
    app.emit("settings-updated");
    co_return co_await get_status(app);
}

Async<json::Value> ask_in_process(App& app, int id, std::string_view method) {
    const json::Value request = json::Object{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}};
    co_return (co_await mcp::mcp_handle_request(app.mcp_service(), request)).value_or(nullptr);
}

Async<json::Object> test_ping(App& app) {
    const json::Value initialize = co_await ask_in_process(app, 1, "initialize");
    const json::Value list = co_await ask_in_process(app, 2, "tools/list");
    const json::Array* tools = json::member(json::member(list, "result"), "tools").if_array();
    co_return json::Object{{"initialize", initialize}, {"ok", true}, {"toolCount", tools ? tools->size() : 0}};
}

bool resolve_approval(App& app, std::string prompt_id, mcp::McpApprovalScope scope) {
    return app.mcp_service().approvals.resolve(prompt_id, scope);
}

Task<AppSettings> remove_approved_pattern(App& app, std::string pattern_id) {
    const auto remove = [&](AppSettings& settings) {
        std::erase_if(settings.mcp.approved_patterns, [&](const auto& pattern) { return pattern.id == pattern_id; });
    };
    auto view = co_await blocking([&] { return update_settings(app.storage(), remove); });
    if (view) app.emit("settings-updated");
    co_return view;
}

Async<std::vector<mcp::McpAuditEntry>> get_audit_log(App& app) {
    const uint32_t days = app.storage().settings.read()->mcp.audit_retention_days;
    co_return co_await blocking([&] {
        app.mcp_service().audit_log.apply_retention(days);
        return app.mcp_service().audit_log.list_entries(days);
    });
}

Task<void> clear_audit_log(App& app) {
    co_await blocking([&] { app.mcp_service().audit_log.clear(); });
    co_return ok();
}

Async<mcp::McpAuditChainReport> verify_audit_chain(App& app) {
    co_return co_await blocking([&] { return app.mcp_service().audit_log.verify_chain(); });
}

Async<std::string> export_audit_csv(App& app) {
    co_return co_await blocking([&] { return app.mcp_service().audit_log.export_csv(); });
}

}  // namespace

void add_mcp_commands(CommandTable& table) {
    table.add("mcp_get_status", unguarded, get_status);
    table.add("mcp_regenerate_token", vault_guard, regenerate_token);
    table.add("mcp_list_tools", unguarded, [](App&) { return mcp::catalog_tools(); });
    table.add("mcp_test_ping", unguarded, test_ping);
    table.add("mcp_resolve_approval", {"promptId", "scope"}, unguarded, resolve_approval);
    table.add("mcp_remove_approved_pattern", {"patternId"}, unguarded, remove_approved_pattern);
    table.add("mcp_get_audit_log", unguarded, get_audit_log);
    table.add("mcp_clear_audit_log", unguarded, clear_audit_log);
    table.add("mcp_verify_audit_chain", unguarded, verify_audit_chain);
    table.add("mcp_export_audit_csv", unguarded, export_audit_csv);
}

}  // namespace tessaron
