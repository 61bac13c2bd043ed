#include "mcp/tools/posix_shell.h"

namespace tessaron::mcp {

void ServersWithoutPosixShell::add(const std::string& session_id) {
    // A program run holds few sessions; the bound keeps a long one from growing the set without end.
    const auto sessions = sessions_.lock();
    if (sessions->size() >= 4096) sessions->erase(sessions->begin());
    sessions->insert(session_id);
}

}  // namespace tessaron::mcp
