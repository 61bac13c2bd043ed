#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "safety/risk_level.h"

namespace tessaron {

struct RiskFinding {
    McpRiskLevel level;
    std::string reason;
    bool opaque = false;  ///< the program runs code that the text does not show in full
};

/// Whether some rule rates `name`, a program's name in lower case.
bool has_program_rules(std::string_view name);

/// What is dangerous about running `program_words`, which is not empty. `lower_segment` is the text they came from.
std::vector<RiskFinding> apply_program_rules(std::span<const std::string> program_words,
                                             std::string_view lower_segment);

}  // namespace tessaron
