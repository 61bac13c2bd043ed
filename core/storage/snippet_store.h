#pragma once

#include "storage/core_storage.h"

namespace tessaron {

std::vector<Snippet> list_snippet_records(const CoreStorage& storage);

// These save the file, and so block.

/// Replaces the snippet of the same id, or adds it; gives it back, with an id if it had none.
Result<Snippet> upsert_snippet(CoreStorage& storage, Snippet snippet);
Result<void> delete_snippet(CoreStorage& storage, std::string_view id);

}  // namespace tessaron
