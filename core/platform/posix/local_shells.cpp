/*
 * Offers the shells listed in /etc/shells and turns a chosen one into a command to launch. The
 * list is read anew on each call, so a choice that has since been removed or can no longer run
 * gives way to the login shell. The "auto" entry takes the same path, since it is no listed path.
 */
#include "platform/local_shells.h"

#include <unistd.h>

#include <algorithm>
#include <set>
#include <sstream>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/posix/account.h"
#include "platform/process.h"

namespace tessaron::platform {
namespace {

bool can_run(const Path& program) {
    // A folder can carry the execute bit too, hence the test for a file.
    return program.is_absolute() && is_file(program) && ::access(program.c_str(), X_OK) == 0;
}

std::vector<Path> listed_shells() {
    std::vector<Path> shells;
    std::istringstream lines(read_file("/etc/shells").value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (const auto path = ascii::trim(line); path.starts_with('/')) shells.emplace_back(path);
    }
    return shells;
}

Path login_shell() {
    if (Path shell = environment_variable("SHELL").value_or(""); can_run(shell)) return shell;
    if (Path shell = posix::current_account().shell; can_run(shell)) return shell;
    // The last resort is returned without a check, so there is always a shell to name.
    return "/bin/sh";
}

}  // namespace

std::vector<LocalShellProfile> list_local_shell_profiles() {
    std::vector<LocalShellProfile> profiles{{"auto", "自动检测 (" + login_shell().filename().native() + ")"}};
    std::set<Path> seen;
    for (const Path& shell : listed_shells()) {
        // Where /bin is a link to /usr/bin, the list names every shell twice.
        const Path folder = canonical_path(shell.parent_path()).value_or(shell.parent_path());
        // Only the folder is resolved, not the shell itself, so two names linked to one program in
        // the same folder both stay. The spelling listed first is kept.
        if (!seen.insert(folder / shell.filename()).second) continue;
        profiles.push_back({shell, shell.filename().native() + " (" + shell.native() + ")", can_run(shell)});
    }
    return profiles;
}

LaunchCommand build_local_shell_command(std::string_view shell_id) {
    const Path chosen = ascii::trim(shell_id);
    const bool is_offered = std::ranges::count(listed_shells(), chosen) > 0 && can_run(chosen);
    return {.program = is_offered ? chosen : login_shell()};
}

}  // namespace tessaron::platform
