#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/result.h"
#include "platform/file.h"
#include "platform/file_status.h"

// Files that are read and written whole. Every call blocks.

namespace tessaron {

using platform::Access;

/// Whether `error` says that there is no such file, as opposed to one that cannot be reached.
bool is_missing_file(const CoreError& error);

/// The bound of the files that the program writes whole and reads back at start: far beyond what they hold.
inline constexpr uint64_t longest_data_file = uint64_t{64} << 20;

/// Fails unless `path` leads to a regular file. A link that leads nowhere is not missing but refused, and so are
/// folders, pipes and devices.
Result<void> check_regular_file(const Path& path);

/// The whole regular file, which must be UTF-8 and hold at most `limit` bytes. For bytes there is
/// `platform::read_file`. The texts do not name the file: callers add that.
Result<std::string> read_text_file(const Path& path, uint64_t limit = longest_data_file);

/// Replaces the file in one step, after its bytes are on the disk: whatever happens, `path` holds the whole old content
/// or the whole new one. Missing folders are created. With `Access::usual` a replaced file keeps its permissions.
/// Where `path` is a link, the link stays and the file it leads to is replaced; anything else that is not a file is
/// refused.
Result<void> write_file_atomic(const Path& path, std::string_view bytes, Access access = Access::owner_only);

/// Opens a folder to write in it, refused, naming it, where another account owns it or may replace what it holds,
/// unless only owners may remove what they put there (the sticky bit, as in `/tmp`): a name in it could be made a link
/// to a file of the user's, or a file of the user's could be swapped for another's, between any check and its use.
Result<platform::Folder> open_folder_for_writing(const Path& folder);

/// Opens a file to write, in a folder that `open_folder_for_writing` lets the program write in, and never through a
/// link in its last component. Every file that the program writes goes through here or through the calls below.
Result<platform::File> open_for_writing(const Path& path, platform::OpenMode mode, platform::OpenOptions options = {});

/// Opens the file to add to its end, made the user's alone where it is created. One that others could read or change
/// may be held open by them, and no change of its modes closes a descriptor they hold: it is first copied into a new
/// file of the user's alone, which takes its place. A file of another account is refused, and so is a link. The caller
/// keeps other writers of the file out while it is opened.
Result<platform::File> open_private_for_append(const Path& path);

/// Puts a copy of the file, of the user's alone, in its place, where a link leads. A change of modes would not do: one
/// who opened the file while it was open to them reads on through what they hold. The caller keeps other writers of
/// the file out meanwhile.
Result<void> make_file_private(const Path& path);

/// The same for a file that must not exist yet; of several creators one wins, and the others get `file_exists`.
Result<void> create_file_atomic(const Path& path, std::string_view bytes, Access access = Access::owner_only);

}  // namespace tessaron
