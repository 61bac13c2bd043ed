#pragma once

#include <string_view>

// The files in which programs keep keys, passwords, tokens and sessions, told by their path alone, wherever they lie:
// in a home, in a copy of one kept elsewhere, in a project or in a sandboxed application's folder.

namespace tessaron {

/// Whether `path` is, or lies in, such a store: anything in a dot-folder at any depth (but for the few that sites and
/// projects publish), a dot-file, a key file, a known store of a browser, messenger or password manager, the keys of
/// an encrypted repository, a vault's password file, a history of typed commands. Case, backslashes, repeated slashes,
/// "." and ".." are seen through, links are not.
bool is_secret_store_path(std::string_view path);

/// Whether reading the folder `path` whole, as an archive, a copy or a file server does, reads such a store: it is one
/// or lies in one, or it holds one that every system keeps: the root, the system's settings and its keys, an account's
/// home (`home`, "/root", "/home/NAME", "/Users/NAME") and the folders that hold homes. A relative path starts at
/// `home`; the same readings as above are seen through. With `pattern`, `* ? [...]` and braces in `path` are the
/// shell's, and it answers whether any path that they may make is such a folder.
bool holds_secret_store(std::string_view path, std::string_view home, bool pattern = false);

}  // namespace tessaron
