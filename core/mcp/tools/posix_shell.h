#pragma once

#include <set>
#include <string>
#include <string_view>

#include "base/guarded.h"
#include "ssh/exec.h"

namespace tessaron::mcp {

/// An exec request's text is run by the account's login shell, which may be fish, zsh, csh or any other, each with
/// quoting of its own, while the rating reads the grammar of a POSIX shell. So the command is handed to `/bin/sh`
/// inside a line that every shell passes on unchanged: `/bin/sh -c` with single-quoted words of letters, digits and
/// a few marks, all other bytes written as printf's octal escapes, which `sh` turns back into the command.
std::string for_posix_shell(std::string_view command);

/// How the line of `for_posix_shell` announces the `sh` that runs it: a result without its `announced_pid` comes from
/// a server on which `/bin/sh` did not start, so that nothing of the command ran.
const ssh::Announcement& posix_shell_announcement();

/// The sessions whose server has no `/bin/sh`, such as a network device's own command line. Commands go to such a
/// server as they are written, and the rating cannot tell how its shell reads them.
class ServersWithoutPosixShell {
public:
    bool contains(const std::string& session_id) const { return sessions_.lock()->contains(session_id); }
    void add(const std::string& session_id);

private:
    Guarded<std::set<std::string>> sessions_;
};

}  // namespace tessaron::mcp
