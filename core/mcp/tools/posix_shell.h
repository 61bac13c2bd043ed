#pragma once

#include <set>
#include <string>
#include <string_view>

#include "base/guarded.h"

namespace tessaron::mcp {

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
