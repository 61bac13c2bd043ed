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

}  // namespace tessaron
