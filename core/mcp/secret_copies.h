#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "base/guarded.h"
#include "safety/command_risk.h"

namespace tessaron::mcp {

/// The files that agents' commands wrote on each server while they read a store of credentials, such as the archive
/// of `tar czf /tmp/h.tgz ~`: a later call that sends one of them sends the store. Bounded; past its bounds it knows
/// that any file may be such a copy, which only asks more.
class ServersSecretCopies {
public:
    static constexpr size_t most_per_server = 1024;
    static constexpr size_t most_servers = 1024;

    SecretCopies of(const std::string& server) const {
        const auto known = known_.lock();
        const auto found = known->servers.find(server);
        if (found != known->servers.end()) return found->second;
        return {.overflowed = known->overflowed};
    }

    bool holds(const std::string& server) const {
        const auto known = known_.lock();
        return known->overflowed || known->servers.contains(server);
    }

    /// The same for a server known by several names, as its address and the key it shows: one machine reached by
    /// two names or ports holds the copies made under either. With no name but its address, a server whose key is
    /// not known yet may be any that holds copies.
    SecretCopies of(const std::vector<std::string>& names, bool key_known) const {
        SecretCopies all;
        for (const std::string& name : names) {
            SecretCopies some = of(name);
            all.overflowed = all.overflowed || some.overflowed;
            for (std::string& key : some.keys) {
                if (std::ranges::find(all.keys, key) == all.keys.end()) all.keys.push_back(std::move(key));
            }
        }
        if (!key_known && !known_.lock()->servers.empty()) all.overflowed = true;
        return all;
    }

    bool holds(const std::vector<std::string>& names, bool key_known) const {
        if (!key_known && !known_.lock()->servers.empty()) return true;
        return std::ranges::any_of(names, [&](const std::string& name) { return holds(name); });
    }

    void add(const std::vector<std::string>& names, const std::vector<std::string>& keys, bool unknown = false) {
        for (const std::string& name : names) add(name, keys, unknown);
    }

    /// `unknown`: the command may have written copies that it does not name.
    void add(const std::string& server, const std::vector<std::string>& keys, bool unknown = false) {
        if (keys.empty() && !unknown) return;
        const auto known = known_.lock();
        auto found = known->servers.find(server);
        if (found == known->servers.end()) {
            if (known->servers.size() >= most_servers) {
                known->overflowed = true;
                return;
            }
            found = known->servers.emplace(server, SecretCopies{.overflowed = known->overflowed}).first;
        }
        SecretCopies& copies = found->second;
        copies.overflowed = copies.overflowed || unknown;
        for (const std::string& key : keys) {
            if (std::ranges::find(copies.keys, key) != copies.keys.end()) continue;
            if (copies.keys.size() >= most_per_server) {
                copies.overflowed = true;
                return;
            }
            copies.keys.push_back(key);
        }
    }

private:
    struct Known {
        std::map<std::string, SecretCopies> servers;
        /// More servers were seen than are kept: one not kept may hold copies.
        bool overflowed = false;
    };
    Guarded<Known> known_;
};

}  // namespace tessaron::mcp
