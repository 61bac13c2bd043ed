#include "base/async.h"
#include "commands/commands.h"
#include "storage/snippet_store.h"

namespace tessaron {

void add_snippet_commands(CommandTable& table) {
    table.add("list_snippets", unguarded,
              [](App& app) -> Task<std::vector<Snippet>> { co_return list_snippet_records(app.storage()); });
    table.add("upsert_snippet", {"snippet"}, unguarded, [](App& app, Snippet snippet) -> Task<Snippet> {
        co_return co_await blocking([&] { return upsert_snippet(app.storage(), snippet); });
    });
    table.add("delete_snippet", {"snippetId"}, unguarded, [](App& app, std::string id) -> Task<void> {
        co_return co_await blocking([&] { return delete_snippet(app.storage(), id); });
    });
}

}  // namespace tessaron
