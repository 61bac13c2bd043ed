#pragma once

#include <string_view>
#include <vector>

#include "base/result.h"

// What an agent's transfers may do on this machine. The paths given are absolute, with their links resolved.

namespace tessaron::mcp {

/// Where a download writes, from the harmless to the harmful.
enum class LocalWrite {
    none,
    downloads,  ///< into the download folder
    elsewhere,  ///< anywhere else that starts nothing
    sensitive,  ///< where code is started from, or the program keeps what it is
};

/// The folders that decide how a download is rated.
struct LocalPlaces {
    Path home;
    /// The download folder of the settings, and the system's.
    std::vector<Path> downloads;
    /// Whose files start code or hold the program: the search path of programs, the configuration folder, the data
    /// folder and the program's own.
    std::vector<Path> sensitive;
    /// The data folder, which is sensitive but for a download folder inside it.
    Path data_dir;
};

/// Reads the environment and the system's folders. It blocks.
LocalPlaces find_local_places(const Path& data_dir, std::string_view download_dir);

/// The program's own files, for a server that is this machine: the data folder as given and as resolved, what it holds,
/// and the programs installed beside the running one. It blocks.
std::vector<std::string> find_own_places(const Path& data_dir);

LocalWrite rate_local_write(const Path& path, const LocalPlaces& places);

/// Whether a path is known for what it holds or starts, wherever it lies: a `.ssh` folder, a login script, a system
/// folder, a vault key.
bool is_sensitive_local_path(std::string_view path);

/// Whether a path is a credential store by its place or its name: a key, a known store, a dot-file, a history, or
/// anything in a dot-folder of `home`.
bool is_credential_place(const Path& path, const Path& home);

/// Whether a file holds a private key or credentials, by its place, its name or its content: the whole of a small
/// file, the start and the end of a large one. A file that cannot be read, or that is no regular file, counts as one.
/// It blocks.
bool is_secret_file(const Path& path);

/// Whether a text is, or holds, a private key, or starts like a credential store.
bool holds_secret(std::string_view head);

}  // namespace tessaron::mcp
