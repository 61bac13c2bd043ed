#pragma once

#include "session/core.h"

namespace tessaron::ops {

struct SystemdUnit {
    std::string unit;
    std::string load_state;
    std::string active_state;
    std::string sub_state;
    std::string description;

    void keys(auto& key) {
        key("unit", unit);
        key("loadState", load_state);
        key("activeState", active_state);
        key("subState", sub_state);
        key("description", description);
    }
};

/// The services among the rows of `systemctl list-units`.
std::vector<SystemdUnit> parse_systemd_units(std::string_view text);

/// The first 120 services, in any state or only of those that failed. A host where systemd does not run gives an empty
/// list.
Task<std::vector<SystemdUnit>> list_systemd_services_core(TessaronCore& core, std::string session_id,
                                                          bool failed_only = false);

/// Starts, stops, restarts or reloads a unit, through password-less sudo if need be, and gives what was printed.
Task<std::string> systemd_service_action(TessaronCore& core, std::string session_id, std::string unit,
                                         std::string action);

}  // namespace tessaron::ops
