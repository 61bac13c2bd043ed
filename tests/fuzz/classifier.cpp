// The command risk classifier, on what an agent or an AI service asks to run.

#include "base/utf8.h"
#include "fuzz/target.h"
#include "safety/command_risk.h"

void tessaron::fuzz(std::string_view input) {
    const CommandRiskAnalysis analysis = analyze_command_risk(utf8_lossy(input));
    require(analysis.risk_level != McpRiskLevel::low);
    require(analysis.risk_level != McpRiskLevel::critical || !analysis.suggested_prefix);
    require(!analysis.opaque || analysis.risk_level >= McpRiskLevel::high);
    require(is_utf8(analysis.suggested_prefix.value_or("")));
    require(std::ranges::all_of(analysis.reasons, is_utf8));
}
