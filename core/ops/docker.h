#pragma once

#include "session/core.h"

namespace tessaron::ops {

struct DockerContainer {
    std::string id;
    std::string name;
    std::string image;
    std::string status;
    std::string state;  ///< in lower case
    std::string ports;
    std::string cpu_percent = "-";
    std::string mem_usage = "-";

    void keys(auto& key) {
        key("id", id);
        key("name", name);
        key("image", image);
        key("status", status);
        key("state", state);
        key("ports", ports);
        key("cpuPercent", cpu_percent);
        key("memUsage", mem_usage);
    }
};

/// Reads what scripts/list_containers.sh prints. Lines of any other shape are skipped.
std::vector<DockerContainer> parse_docker_output(std::string_view text);

/// Every container, stopped ones too. A daemon that cannot be reached gives an empty list.
Task<std::vector<DockerContainer>> list_docker_containers_core(TessaronCore& core, std::string session_id);

/// Starts, stops, restarts, pauses or unpauses a container, and gives what docker printed.
Task<std::string> docker_container_action(TessaronCore& core, std::string session_id, std::string container,
                                          std::string action);

}  // namespace tessaron::ops
