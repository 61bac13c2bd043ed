/*
 * Lists, saves and deletes hosts, and lists or forgets known host keys. Changes are written
 * through `blocking`; a host change is then announced by an event so that open views can reload,
 * while forgetting a known host is answered by the reply alone.
 */
#include "base/async.h"
#include "commands/commands.h"
#include "storage/host_store.h"
#include "storage/known_host_store.h"

namespace tessaron {
namespace {

Task<std::vector<HostView>> list_hosts(App& app) {
    co_return list_host_views(app.storage());
}

Task<HostView> upsert_host(App& app, HostInput input) {
    // The event waits for the save, so a listener that lists the hosts again finds the new state.
    // A refused input emits nothing and returns its error.
    auto view = co_await blocking([&] { return upsert_host_input(app.storage(), input); });
    if (view) app.emit("hosts-updated");
    co_return view;
}

Task<void> delete_host(App& app, std::string host_id) {
    // A failed delete leaves the handler here, before the event.
    CO_TRY(co_await blocking([&] { return delete_host_record(app.storage(), host_id); }));
    app.emit("hosts-updated");
    co_return ok();
}

Task<std::vector<KnownHostRecord>> list_known_hosts(App& app) {
    co_return list_known_host_records(app.storage());
}

Task<void> forget_known_host(App& app, std::string host, uint16_t port) {
    co_return co_await blocking([&] { return remove_known_host(app.storage(), host, port); });
}

}  // namespace

// Saved hosts need an unlocked vault even for listing; known hosts can be read and removed while
// it is locked.
void add_host_commands(CommandTable& table) {
    table.add("list_hosts", vault_guard, list_hosts);
    table.add("upsert_host", {"input"}, vault_guard, upsert_host);
    table.add("delete_host", {"hostId"}, vault_guard, delete_host);
    table.add("list_known_hosts", unguarded, list_known_hosts);
    table.add("remove_known_host", {"host", "port"}, unguarded, forget_known_host);
}

}  // namespace tessaron
