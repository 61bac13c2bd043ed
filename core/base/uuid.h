#pragma once

#include <string>

namespace tessaron {

/// A random version-4 UUID in its lower-case hyphenated form.
std::string new_uuid();

}  // namespace tessaron
