#pragma once

#include <map>
#include <string>

#include "platform/io_result.h"

namespace tessaron::platform::windows {

/// The text values of a key under the local machine, by name. Empty values are left out.
IoResult<std::map<std::string, std::string>> machine_registry_texts(const wchar_t* key_path);

}  // namespace tessaron::platform::windows
