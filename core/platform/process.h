#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaron::platform {

/// An empty value counts as present.
std::optional<std::string> environment_variable(std::string_view name);

/// Sets the variable, or removes it. Not safe once other threads run.
void set_environment_variable(std::string_view name, std::optional<std::string_view> value);

/// Sets a variable for the libraries that this process runs and the helpers that they start (the web view's processes),
/// unless it is set already, and keeps what it set from the programs that this process starts for the user, such as a
/// local shell. Not safe once other threads run.
void set_variable_for_libraries(std::string_view name, std::string_view value);

/// Keeps a variable that this process has set for its libraries from the programs that it starts for the user.
void withhold_from_children(std::string_view name);

/// The variables that the programs this process starts do not inherit, as given to `withhold_from_children`.
std::vector<std::string> withheld_variables();

std::uint32_t process_id();
bool is_process_alive(std::uint32_t id);

/// Makes a write to a closed socket or pipe an error, where it would otherwise end the process.
void ignore_broken_pipes();

/// Calls `asked`, on a thread of its own, the first time the process is asked to end (by a termination, interrupt or
/// hang-up signal, or by its console closing), instead of ending it there and then. A second request ends it at once.
/// Call it once.
void on_termination_request(std::function<void()> asked);

/// Lets the process open as many files and sockets as the system allows it, where the default is lower. Call it once,
/// at start.
void raise_open_file_limit();

/// Keeps the heap from growing with the largest block the process has ever freed. Call it before other threads start.
void keep_heap_lean();

/// Names the calling thread. Linux keeps the first 15 bytes.
void set_thread_name(std::string_view name);

/// "main" on the main thread, else the name from `set_thread_name`, else "unnamed".
std::string thread_name();

}  // namespace tessaron::platform
