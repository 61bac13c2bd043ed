#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/io_result.h"

namespace tessaron::platform::windows {

/// One exchange with Pageant, which takes a request in shared memory and writes its answer over it.
IoResult<std::string> ask_pageant(std::string_view request, std::chrono::milliseconds limit);

}  // namespace tessaron::platform::windows
