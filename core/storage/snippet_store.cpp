#include "storage/snippet_store.h"

#include <algorithm>

#include "base/text.h"
#include "base/uuid.h"

namespace tessaron {

std::vector<Snippet> list_snippet_records(const CoreStorage& storage) {
    return *storage.snippets.read();
}

Result<Snippet> upsert_snippet(CoreStorage& storage, Snippet snippet) {
    if (is_blank(snippet.id)) snippet.id = new_uuid();
    TRY(storage.snippets.update([&](std::vector<Snippet>& snippets) {
        const auto found = std::ranges::find(snippets, snippet.id, &Snippet::id);
        (found == snippets.end() ? snippets.emplace_back() : *found) = snippet;
    }));
    return snippet;
}

Result<void> delete_snippet(CoreStorage& storage, std::string_view id) {
    return storage.snippets.update([&](std::vector<Snippet>& snippets) {
        std::erase_if(snippets, [&](const Snippet& snippet) { return snippet.id == id; });
    });
}

}  // namespace tessaron
