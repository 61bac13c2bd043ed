#include "app/command_table.h"

#include <stdexcept>

namespace tessaron {

Result<void> detail::read_arguments(const Command& command, const json::Value& arguments,
                                    std::vector<Argument> targets) {
    for (size_t i = 0; i < targets.size(); ++i) {
        const std::string_view key = command.keys[i];
        const auto invalid = [&](std::string_view why) {
            return fail("invalid args `{}` for command `{}`: {}", key, command.name, why);
        };
        const json::Value* value = arguments.is_object() ? arguments.get_object().if_contains(key) : nullptr;
        if (value) {
            if (const auto done = targets[i].target.read(*value, i); !done) return invalid(done.error().message);
        } else if (!targets[i].optional) {
            return invalid(fmt::format("command {} missing required key {}", command.name, key));
        }
    }
    return ok();
}

const Command* CommandTable::find(std::string_view name) const {
    const auto found = commands_.find(name);
    return found == commands_.end() ? nullptr : &found->second;
}

void CommandTable::insert(Command command) {
    const std::string_view name = command.name;
    if (!commands_.emplace(name, std::move(command)).second) {
        throw std::logic_error(fmt::format("command {} is declared twice", name));
    }
}

}  // namespace tessaron
