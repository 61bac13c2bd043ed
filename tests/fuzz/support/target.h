#pragma once

#include <source_location>
#include <string_view>

#include "base/result.h"

namespace tessaron {

/// Each fuzz target defines this. An exception that escapes from it, or from a task, is a finding.
void fuzz(std::string_view input);

/// Makes a finding of a broken promise.
void require(bool holds, std::source_location where = std::source_location::current());

/// A path that is not in use, in the folder for temporary files.
Path scratch_path();

}  // namespace tessaron
