#pragma once

#include "base/json.h"
#include "gtk_shell/window.h"

// What the shell itself does for a page: window buttons, pickers, clipboard and opener.

namespace tessaron::gtk {

/// Sets these names apart from the program's commands.
inline constexpr std::string_view operation_prefix = "shell:";

/// Takes the result as JSON text.
using Reply = std::function<void(Result<std::string>)>;

/// Answers exactly once, now or later. An operation that is not offered is refused.
void run_operation(Window& window, std::string_view name, const json::Value& arguments, const Reply& reply);

/// Has the system open an address with the user's chosen program.
Result<void> open_with_system(const std::string& url);

}  // namespace tessaron::gtk
