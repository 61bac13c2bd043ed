#pragma once

#include <vector>

#include "base/result.h"

namespace tessaron {

/// Refuses a data folder that another account made or may change, or whose files another account owns or may change:
/// such a folder may hold a stranger's settings, token or vault key, and taking it would give him the user's hosts.
/// Every folder on the way there counts too, unless only its owners may remove what others put in it (`/tmp`). Every
/// error names the folder or file. Gives the files that others may only read, for `narrow_to_user` once the folder
/// has opened. It blocks.
Result<std::vector<Path>> check_folder_access(const Path& data_dir);

/// The same for the folders on the way to a data folder that may not exist yet, and for the folder where it does:
/// nothing, not even a log, is to be made in a place that another account could change or swap. It blocks.
Result<void> check_way_to_data_folder(const Path& data_dir);

/// Takes from other accounts what they could read, and says so in the log. It blocks.
void narrow_to_user(const std::vector<Path>& readable);

}  // namespace tessaron
