#include "ssh/remote_forwards.h"

namespace tessaron::ssh {

bool RemoteForwardRegistry::add(Endpoint endpoint, ForwardHandler handler) {
    return handlers_.lock()->try_emplace(std::move(endpoint), std::move(handler)).second;
}

void RemoteForwardRegistry::remove(const Endpoint& endpoint) {
    const auto destroyed_after_unlocking = handlers_.lock()->extract(endpoint);
}

std::vector<RemoteForwardRegistry::Endpoint> RemoteForwardRegistry::clear() {
    const auto removed = std::exchange(*handlers_.lock(), {});
    std::vector<Endpoint> endpoints;
    for (const auto& [endpoint, handler] : removed) endpoints.push_back(endpoint);
    return endpoints;
}

ForwardHandler RemoteForwardRegistry::find(const Endpoint& endpoint) const {
    const auto handlers = handlers_.lock();
    for (const char* address : {endpoint.first.c_str(), "0.0.0.0", ""}) {
        if (const auto found = handlers->find({address, endpoint.second}); found != handlers->end()) {
            return found->second;
        }
    }
    for (const auto& [other, handler] : *handlers) {
        if (other.second == endpoint.second) return handler;
    }
    return {};
}

}  // namespace tessaron::ssh
