#include "ops/systemd.h"

#include "ops/embedded/list_services_script.h"
#include "ops/remote_command.h"
#include "ops/words.h"

namespace tessaron::ops {
namespace {

constexpr std::string_view actions[] = {"start", "stop", "restart", "reload"};
constexpr std::string_view bullet = "●";

Result<std::string> validate_systemd_unit(std::string_view unit) {
    return validate_name(unit,
                         {160, "-.:@_", "invalid systemd unit name", "systemd unit name contains illegal characters"});
}

}  // namespace

std::vector<SystemdUnit> parse_systemd_units(std::string_view text) {
    std::vector<SystemdUnit> units;
    for (std::string_view line : split_lines(text)) {
        line = trim(line);
        while (line.starts_with(bullet)) line.remove_prefix(bullet.size());
        const Words words = split_words(line);
        if (words.size() < 4 || !words[0].ends_with(".service")) continue;
        units.push_back({
            .unit = std::string(words[0]),
            .load_state = std::string(words[1]),
            .active_state = std::string(words[2]),
            .sub_state = std::string(words[3]),
            .description = join_from(words, 4),
        });
    }
    return units;
}

Task<std::vector<SystemdUnit>> list_systemd_services_core(TessaronCore& core, std::string session_id,
                                                          bool failed_only) {
    const std::string command =
        script_command(embedded::list_services_script) + (failed_only ? " sh --state=failed" : "");
    const auto result = CO_TRY(co_await run_in_posix_shell(core, std::move(session_id), command));
    if (result.out.contains("__NO_SYSTEMCTL__")) co_return fail("systemctl is not available on this server");
    if (result.exit_code != 0) co_return fail("systemctl list-units failed: {}", complaint_of(result));
    auto units = parse_systemd_units(result.out);
    if (failed_only) std::erase_if(units, [](const SystemdUnit& unit) { return unit.active_state != "failed"; });
    co_return units;
}

Task<std::string> systemd_service_action(TessaronCore& core, std::string session_id, std::string unit,
                                         std::string action) {
    unit = CO_TRY(validate_systemd_unit(unit));
    action = CO_TRY(validate_action(action, "systemd", actions));
    const std::string command =
        fmt::format("systemctl {0} {1} 2>&1 || sudo -n systemctl {0} {1} 2>&1", action, shell_quote(unit));
    const auto result = CO_TRY(co_await run_remote_command(core, std::move(session_id), command));
    if (result.exit_code != 0) co_return fail("systemctl {} {} failed: {}", action, unit, trim(result.out));
    co_return std::string(trim(result.out));
}

}  // namespace tessaron::ops
