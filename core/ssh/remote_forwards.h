#pragma once

#include <map>

#include "base/guarded.h"
#include "ssh/connection.h"

namespace tessaron::ssh {

/// Who serves the connections that arrive at each address the server listens on. Usable from any thread.
class RemoteForwardRegistry {
public:
    using Endpoint = std::pair<std::string, uint16_t>;

    /// False when the endpoint is taken.
    bool add(Endpoint endpoint, ForwardHandler handler);
    void remove(const Endpoint& endpoint);
    /// Empties the registry and tells what it held.
    std::vector<Endpoint> clear();

    /// Servers differ in the address they report: failing an exact match, a wildcard and then any address will do.
    /// Empty when nothing listens on the port.
    ForwardHandler find(const Endpoint& endpoint) const;

private:
    Guarded<std::map<Endpoint, ForwardHandler>> handlers_;
};

}  // namespace tessaron::ssh
