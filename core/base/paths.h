#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// Local paths as the user writes and reads them.

namespace tessaron {

/// Turns the long-path forms of Windows, `\\?\C:\x` and `\\?\UNC\server\x`, back into the ordinary ones.
std::string strip_verbatim_prefix(std::string_view path);

/// The path as text for the user: valid UTF-8, without a long-path prefix.
std::string display_path(const Path& path);

/// The path as text that names it again, without a long-path prefix: a name that is not UTF-8 keeps its bytes, which
/// JSON carries as escapes (`json::Writer`).
std::string path_text(const Path& path);

/// Replaces a leading "~/" or "~\" by the home folder, when there is one.
std::string expand_home_path(std::string_view path);

/// Why a path that came from outside, such as a key file named in another program's export, is not taken as a file of
/// this machine: a network share, which Windows would reach with the user's credentials, a device, another user's
/// home, an address, or a path relative to wherever the program happens to run. None for an absolute local path or
/// one below "~/". Both kinds of slash separate, since the file may come from either kind of system.
std::optional<std::string_view> foreign_path_refusal(std::string_view path);

/// Why a serial port's device that came from outside is not taken as a port of this machine. Only a port's own name
/// is: COM3 or \\.\COM3, a /dev/tty or /dev/cu. device of a serial driver, /dev/rfcomm0, or a link of
/// /dev/serial/. Any other path may be a share, which Windows would reach with the user's credentials, another
/// program's terminal, whose typing the port would read, a pipe or a disk.
std::optional<std::string_view> foreign_serial_port_refusal(std::string_view device);

/// The path without a final separator or ".", with which the system would reach through a link.
Path entry_path(Path path);

/// The path with every link resolved, or as it is when that fails.
Path canonical_or_same(const Path& path);

}  // namespace tessaron
