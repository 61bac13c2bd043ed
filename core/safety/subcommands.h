#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "safety/risk_level.h"

// Programs with many subcommands: package managers, cloud and infrastructure tools, git, multiplexers. Each has a
// table of what only reads or is ordinary work; any other subcommand changes what the program manages and is high.

namespace tessaron {

struct SubcommandFinding {
    McpRiskLevel level;
    std::string reason;
    bool opaque = false;  ///< what runs is typed into a shell or a program that the text does not show
};

/// Whether `name`, a program's name in lower case, has such a table.
bool has_subcommand_table(std::string_view name);

/// What `program_words` (not empty) do beyond reading and ordinary work, if they do.
std::optional<SubcommandFinding> rate_subcommand(std::span<const std::string> program_words);

}  // namespace tessaron
