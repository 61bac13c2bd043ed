#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/file.h"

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

/// The same for a server that may be another, or this machine reached another way: the data folder's paths, from the
/// root and from the home folder, and the names of the folder and its files that are the program's own wherever they
/// lie. It blocks.
std::vector<std::string> find_own_places_elsewhere(const Path& data_dir);

/// The program's own files on a server that shows the data folder at `shown_at` (`shown_data_folder`): at this
/// machine's path, all of `find_own_places`; elsewhere the folder and what it holds there. Either with
/// `find_own_places_elsewhere`. It blocks.
std::vector<std::string> find_own_places_shown_at(const Path& data_dir, std::string_view shown_at);

/// The program's own files as `paths` show them on this machine by another road than their names: a bind mount or a
/// link of the data folder or of a folder above it, a second or hard link of a file in it or of its programs. Each
/// path, absolute, is judged by what it is: the device and node of the file, or of its nearest folder that exists, held
/// against those of the own files. What comes back are places in the paths' own spelling (the folder as the bind mount
/// shows it, the hard link's path), to be judged as the places of `find_own_places` are. It blocks.
std::vector<std::string> find_own_places_through(std::span<const std::string> paths, const Path& data_dir);

/// Whether a file, by the status of an open handle to it, is one of the program's own (`find_own_places_through`),
/// whatever name it was opened by: a second or hard link, or a bind mount of the data folder. It blocks.
bool is_own_file(const platform::FileStatus& status, const Path& data_dir);

LocalWrite rate_local_write(const Path& path, const LocalPlaces& places);

/// Whether a path is known for what it holds or starts, wherever it lies: a `.ssh` folder, a login script, a system
/// folder, a vault key.
bool is_sensitive_local_path(std::string_view path);

/// Whether a path is a credential store by its place or its name, wherever it lies (`is_secret_store_path`), or a
/// system's view of what programs hold.
bool is_credential_place(const Path& path);

/// The same for a path on a server, absolute, as a command's rating asks it. A store counts wherever it lies, so
/// the account's home is not needed; it is taken for callers that know it.
bool is_credential_path(std::string_view path, std::string_view home);

/// Whether a file holds a private key or credentials, by its place, its name or its content. A file that cannot be
/// read, or that is no regular file, counts as one. It blocks.
bool is_secret_file(const Path& path);

/// Whether what an open file holds may be a secret: a key or credentials in it, in base64, hex or UTF-16 too; or
/// content that is not read through, as an archive, a compressed file, a database or an office document holds, or a
/// file too large to be read whole that is no picture, sound, film or font. It reads the file through the handle, so
/// that what is judged is what a later read of the same handle gets. It blocks.
bool holds_secret_content(const platform::File& file);

/// Judges a planned upload again on the handle that will be read: the file must still be the one that its path leads
/// to, through any link met now, and neither that place nor what the handle reads may hold a secret. For a file judged
/// harmless when the upload was asked for, which another process may since have swapped. It blocks.
Result<void> check_upload_source(const platform::File& opened, const Path& planned, const Path& data_dir);

/// Whether bytes are, or hold, a private key or credentials, or start like a credential store or a container.
bool holds_secret(std::string_view bytes);

}  // namespace tessaron::mcp
