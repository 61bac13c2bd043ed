#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/file_status.h"

// Files that are read and written whole. Every call blocks.

namespace tessaron {

using platform::Access;

/// Whether `error` says that there is no such file, as opposed to one that cannot be reached.
bool is_missing_file(const CoreError& error);

/// The whole file, which must be UTF-8 and hold at most `limit` bytes. For bytes there is `platform::read_file`.
Result<std::string> read_text_file(const Path& path, uint64_t limit = std::numeric_limits<uint64_t>::max());

/// Replaces the file in one step, after its bytes are on the disk: whatever happens, `path` holds the whole old content
/// or the whole new one. Missing folders are created. With `Access::usual` a replaced file keeps its permissions.
Result<void> write_file_atomic(const Path& path, std::string_view bytes, Access access = Access::owner_only);

/// The same for a file that must not exist yet; of several creators one wins, and the others get `file_exists`.
Result<void> create_file_atomic(const Path& path, std::string_view bytes, Access access = Access::owner_only);

}  // namespace tessaron
