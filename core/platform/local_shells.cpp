/*
 * Looks for a file by name through the folders of `PATH`, in their order, and stops at the first
 * match.
 */
#include "platform/local_shells.h"

#include <sstream>

#include "platform/ascii.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace tessaron::platform {

std::optional<Path> find_in_path(std::string_view file_name) {
    constexpr char separator = Path::preferred_separator == '/' ? ':' : ';';
    std::istringstream folders(environment_variable("PATH").value_or(""));
    for (std::string folder; std::getline(folders, folder, separator);) {
        Path candidate = path_from_utf8(ascii::trim(folder, "\"")) / path_from_utf8(file_name);
        // An empty entry is skipped: joined with the name it would mean the current folder.
        if (!folder.empty() && is_file(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace tessaron::platform
