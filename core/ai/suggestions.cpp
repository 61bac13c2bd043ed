/*
 * Picks the shell commands out of a reply and rates each one before it is offered. The reply is
 * cut into fenced blocks, and those with a shell tag are trimmed, checked for size and misleading
 * characters, and freed of duplicates. What remains gets a risk analysis, which is raised to
 * critical if the command names one of the program's own places.
 */
#include "ai/suggestions.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "base/text.h"
#include "base/utf8.h"
#include "mcp/local_places.h"
#include "safety/command_risk.h"
#include "safety/own_places.h"

namespace tessaron::ai {
namespace {

constexpr std::string_view fence = "```";
// Counted in bytes, so a command in a script such as Chinese reaches it with fewer characters.
constexpr size_t max_command_size = 2000;
constexpr std::array shell_languages{"sh",    "bash",    "zsh", "ash", "fish",
                                     "shell", "console", "ps1", "cmd", "powershell"};

struct CodeBlock {
    std::string language;
    std::string text;
};

// A block is kept when its closing fence arrives, so one that the reply leaves open is dropped:
// half a command could do something else than the whole.
std::vector<CodeBlock> closed_blocks(std::string_view reply) {
    std::vector<CodeBlock> blocks;
    std::optional<CodeBlock> open;
    for (const std::string_view line : split_lines(reply)) {
        const std::string_view trimmed = trim(line);
        if (!trimmed.starts_with(fence)) {
            if (open) open->text.append(line).push_back('\n');
        } else if (open) {
            // The exchange also empties `open`, so that the next fence starts a new block.
            blocks.push_back(*std::exchange(open, std::nullopt));
        } else {
            // The whole rest of the line is the tag: "``` Bash" gives "bash", but "bash title"
            // would match no shell language.
            open = CodeBlock{.language = ascii_lower(trim(trimmed.substr(fence.size())))};
        }
    }
    return blocks;
}

// Covers the C0 and C1 controls, DEL, and the Unicode marks that change the direction of text,
// which can make a command look different from what runs. Line feeds and tabs pass, since commands
// may span lines.
bool is_deceptive(char32_t code) {
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    const bool reorders_text = (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
    return (control && code != '\n' && code != '\t') || reorders_text;
}

bool can_be_offered(std::string_view command) {
    if (command.empty() || command.size() > max_command_size) return false;
    while (!command.empty()) {
        const DecodedChar next = decode_char(command);
        if (is_deceptive(next.code)) return false;
        command.remove_prefix(next.size);
    }
    return true;
}

}  // namespace

std::vector<AiCommandSuggestion> extract_ai_commands(std::string_view reply, std::span<const std::string> own_places) {
    std::vector<AiCommandSuggestion> suggestions;
    std::unordered_set<std::string> seen;
    for (const CodeBlock& block : closed_blocks(reply)) {
        if (std::ranges::count(shell_languages, block.language) == 0) continue;
        std::string command(trim(block.text));
        // The text is compared after trimming and without its language, so "ls" in a sh block and
        // again in a bash block is offered once.
        if (!can_be_offered(command) || !seen.insert(command).second) continue;
        CommandRiskAnalysis risk = analyze_command_risk(command, {.is_credential_store = mcp::is_credential_path});
        if (command_reaches_own_place(command, "/", own_places, OwnPlaceReach::named)) {
            raise_to(risk.risk_level, McpRiskLevel::critical);
            risk.reasons.emplace_back("命令触及 Tessaron 自身的数据目录 (保管库密钥、记录、设置)");
        }
        // The command is moved last, after the analysis and the check of places have read it;
        // `seen` holds its own copy.
        suggestions.push_back({std::move(command), risk.risk_level, std::move(risk.reasons)});
    }
    return suggestions;
}

}  // namespace tessaron::ai
