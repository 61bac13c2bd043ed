#pragma once

#include "base/result.h"

namespace tessaron {

/// Refuses a data folder that another account made or may change, or whose files another account owns or may change:
/// such a folder may hold a stranger's settings, token or vault key, and taking it would give him the user's hosts.
/// Every folder on the way there counts too, unless only its owners may remove what others put in it (`/tmp`). Files
/// that others may only read are narrowed to the user alone, with a warning in the log. Every error names the folder
/// or file. It blocks.
Result<void> check_folder_access(const Path& data_dir);

}  // namespace tessaron
