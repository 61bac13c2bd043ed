/*
 * Finds the standard folders of the user and the system. An absolute path in the environment comes
 * first; for the home folder the account entry is the fallback. Desktop, downloads and documents
 * are then looked up in the desktop's own list, and a customary name under the home folder serves
 * where that has no usable line. Folders that depend on the home folder are absent when it cannot
 * be determined.
 */
#include "platform/known_folders.h"

#include <sstream>

#include "platform/file.h"
#include "platform/posix/account.h"
#include "platform/process.h"

namespace tessaron::platform {
namespace {

/// The XDG rules count a relative path as no value at all.
std::optional<Path> folder_from_environment(std::string_view name) {
    const auto value = environment_variable(name);
    if (!value || !value->starts_with('/')) return std::nullopt;
    return Path(*value);
}

std::optional<Path> home_folder() {
    if (auto home = folder_from_environment("HOME")) return home;
    const std::string home = posix::current_account().home;
    if (home.empty()) return std::nullopt;
    return Path(home);
}

/// Reads a line such as `XDG_DESKTOP_DIR="$HOME/Desktop"` from the desktop's list of user folders.
Path user_folder(const Path& home, std::string_view key, std::string_view usual_name) {
    const Path config = folder_from_environment("XDG_CONFIG_HOME").value_or(home / ".config");
    std::istringstream lines(read_file(config / "user-dirs.dirs").value_or(""));
    // Skipping white space first also passes over blank lines and indentation.
    for (std::string name, value; std::getline(lines >> std::ws, name);) {
        if (!name.starts_with(key)) continue;
        // Removes the quotes and backslash escapes but keeps spaces, so a name like "My Files"
        // stays whole.
        std::istringstream(name.substr(key.size())) >> std::quoted(value);
        if (value == "$HOME" || value == "$HOME/") return home;
        // Cuts the six characters of "$HOME/": "$HOME/Desktop" gives "Desktop" under the home
        // folder. A value in none of these forms is ignored and the search goes on.
        if (value.starts_with("$HOME/")) return home / value.substr(6);
        if (value.starts_with('/')) return value;
    }
    return home / usual_name;
}

}  // namespace

std::optional<Path> known_folder(KnownFolder folder) {
    if (folder == KnownFolder::roaming_data || folder == KnownFolder::local_data) {
        // Asked before the home folder, so the data folder is found even for a user without one.
        if (auto data = folder_from_environment("XDG_DATA_HOME")) return data;
    }
    const auto home = home_folder();
    if (!home) return std::nullopt;
    switch (folder) {
        case KnownFolder::home: return home;
        case KnownFolder::roaming_data:
        case KnownFolder::local_data: return *home / ".local/share";
        case KnownFolder::desktop: return user_folder(*home, "XDG_DESKTOP_DIR=", "Desktop");
        case KnownFolder::downloads: return user_folder(*home, "XDG_DOWNLOAD_DIR=", "Downloads");
        case KnownFolder::documents: return user_folder(*home, "XDG_DOCUMENTS_DIR=", "Documents");
    }
    std::unreachable();
}

Path ssh_server_folder() {
    return "/etc/ssh";
}

Path temporary_folder() {
    return folder_from_environment("TMPDIR").value_or("/tmp");
}

std::vector<Path> file_system_roots() {
    return {"/"};
}

std::optional<Path> executable_path() {
    std::error_code error;
    Path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    return path;
}

std::vector<Path> program_search_path() {
    return split_path_list(environment_variable("PATH").value_or(""), ':');
}

}  // namespace tessaron::platform
