#pragma once

#include "base/result.h"

namespace tessaron::sftp {

/// Refuses what Windows cannot hold as the name of an ordinary file.
Result<void> check_windows_file_name(std::string_view name);

/// The rule of this system: that of Windows there, and elsewhere only that the name cannot lead out of its folder.
Result<void> check_local_file_name(std::string_view name);

/// The path of `name`, which came from a server, directly inside `folder`.
Result<Path> ensure_within_dir(const Path& folder, std::string_view name);

}  // namespace tessaron::sftp
