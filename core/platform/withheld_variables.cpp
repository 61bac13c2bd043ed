/*
 * Keeps a mutex-guarded list of variable names that are meant for this process and not for its
 * children; readers get a copy, so they need no lock while using it.
 */
#include <algorithm>
#include <mutex>

#include "platform/process.h"

namespace tessaron::platform {
namespace {

std::mutex withheld_mutex;
std::vector<std::string> withheld;

}  // namespace

void set_variable_for_libraries(std::string_view name, std::string_view value) {
    // A value that is already set is left alone, and its name is not added to the list.
    if (environment_variable(name)) return;
    set_environment_variable(name, value);
    withhold_from_children(name);
}

void withhold_from_children(std::string_view name) {
    const std::lock_guard lock(withheld_mutex);
    if (std::ranges::find(withheld, name) == withheld.end()) withheld.emplace_back(name);
}

std::vector<std::string> withheld_variables() {
    const std::lock_guard lock(withheld_mutex);
    return withheld;
}

}  // namespace tessaron::platform
