#pragma once

#include "base/result.h"

namespace tessaron::sftp {

/// The path without empty and "." segments, "." when nothing is left of a relative one. White space is kept.
std::string normalize_remote_path(std::string_view path);

/// The trimmed, normalised path. Refuses an empty one, NUL, backslashes and "..".
Result<std::string> validate_remote_path(std::string_view text);

/// The same for a path that is to be moved or removed, which neither the root nor the start directory may be.
Result<std::string> validate_remote_target(std::string_view text);

/// Refuses a listed name that is not exactly one segment of a path.
Result<void> validate_remote_entry_name(std::string_view name);
/// A remote path fit for a message, when names that the server chose are part of it.
std::string shown_path(std::string_view path);

std::string join_remote_path(std::string_view directory, std::string_view name);

/// The last segment of a normalised path.
std::string_view remote_name(std::string_view path);
/// The folder that holds a path joined by `join_remote_path`: "/" for "/x", "" for a bare name.
std::string remote_parent(std::string_view path);
/// The path of `name` in the folder that holds `path`.
std::string remote_beside(std::string_view path, std::string_view name);

}  // namespace tessaron::sftp
