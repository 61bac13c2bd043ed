#include "ops/docker.h"

#include "base/text.h"
#include "ops/embedded/list_containers_script.h"
#include "ops/remote_command.h"

namespace tessaron::ops {
namespace {

constexpr std::string_view actions[] = {"start", "stop", "restart", "pause", "unpause"};

Result<std::string> validate_container_ref(std::string_view container) {
    return validate_name(container,
                         {128, "-._", "invalid container ID/name", "container ID/name contains illegal characters"});
}

std::vector<std::string> fields_of(std::string_view line) {
    std::vector<std::string> fields;
    for (const std::string_view field : split(line, "\t")) fields.emplace_back(trim(field));
    return fields;
}

DockerContainer container_from(std::vector<std::string> fields) {
    fields.resize(6);
    return {
        .id = fields[0],
        .name = std::string(trim_start(fields[1], "/")),
        .image = fields[2],
        .status = fields[3],
        .state = ascii_lower(fields[4]),
        .ports = fields[5],
    };
}

}  // namespace

std::vector<DockerContainer> parse_docker_output(std::string_view text) {
    std::vector<DockerContainer> containers;
    std::unordered_map<std::string, std::pair<std::string, std::string>> samples;
    bool in_samples = false;
    for (const std::string_view line : split_lines(text)) {
        if (is_blank(line)) continue;
        in_samples |= trim(line) == "===DOCKER_STATS===";
        const auto fields = fields_of(line);
        if (in_samples && fields.size() >= 3) samples[fields[0]] = {fields[1], fields[2]};
        if (!in_samples && fields.size() >= 5) containers.push_back(container_from(fields));
    }
    for (DockerContainer& container : containers) {
        const auto sample = samples.find(samples.contains(container.id) ? container.id : container.name);
        if (sample != samples.end()) std::tie(container.cpu_percent, container.mem_usage) = sample->second;
    }
    return containers;
}

Task<std::vector<DockerContainer>> list_docker_containers_core(TessaronCore& core, std::string session_id) {
    const auto result = CO_TRY(
        co_await run_in_posix_shell(core, std::move(session_id), script_command(embedded::list_containers_script)));
    if (result.out.contains("__NO_DOCKER__")) co_return fail("Docker CLI is not installed on this server");
    if (result.exit_code != 0) co_return fail("docker ps failed: {}", complaint_of(result));
    co_return parse_docker_output(result.out);
}

Task<std::string> docker_container_action(TessaronCore& core, std::string session_id, std::string container,
                                          std::string action) {
    container = CO_TRY(validate_container_ref(container));
    action = CO_TRY(validate_action(action, "docker", actions));
    const std::string command = fmt::format("docker {} {}", action, shell_quote(container));
    const auto result = CO_TRY(co_await run_remote_command(core, std::move(session_id), command));
    if (result.exit_code != 0) co_return fail("docker {} failed: {}", action, complaint_of(result));
    co_return std::string(trim(result.out));
}

}  // namespace tessaron::ops
