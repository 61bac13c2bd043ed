#include "mcp/tools/posix_shell.h"

#include <fmt/format.h>

#include "base/text.h"

namespace tessaron::mcp {
namespace {

/// Printed by `sh` first, from escapes, so that the line itself never shows it, followed by its process id.
constexpr std::string_view mark = "\036\037";

/// Ends the process `pid` and all it started: stopped first, so that it starts nothing more while its tree is read.
std::string stop_tree(uint64_t pid) {
    return fmt::format(
        "t() {{ echo \"$1\"; for c in $(cat /proc/\"$1\"/task/*/children 2>/dev/null || pgrep -P \"$1\" 2>/dev/null); "
        "do t \"$c\"; done; }}; kill -STOP {0} 2>/dev/null; p=$(t {0}); kill -TERM $p 2>/dev/null; "
        "kill -CONT $p 2>/dev/null; :",
        pid);
}

/// Bytes that no shell treats specially inside single quotes, nor `sh` inside double quotes, nor printf in its
/// format. The rest, `\`, `'`, `!` (csh's history), newlines and bytes above ASCII included, are escaped.
bool passes_as_it_is(char c) {
    return is_ascii_alphanumeric(c) || std::string_view(" _-.,/:=+@").contains(c);
}

/// Each word is short enough for any shell's words, and the line stays under what a server accepts as a command
/// line only as far as the command does.
constexpr size_t longest_word = 16 << 10;

}  // namespace

std::string for_posix_shell(std::string_view command) {
    // `for p do` joins the words, each a printf format without a `%`; eval runs the whole as one script, so that a
    // quote or a here-document may span words.
    std::string line =
        R"line(/bin/sh -c 'printf "\036\037%s\036" "$$"; eval "$(for p do printf "$p"; done)"' sh ')line";
    size_t word = 0;
    for (const char c : command) {
        if (word >= longest_word) {
            line += "' '";
            word = 0;
        }
        if (passes_as_it_is(c)) {
            line += c;
            ++word;
        } else {
            line += fmt::format("\\{:03o}", static_cast<unsigned char>(c));
            word += 4;
        }
    }
    return line + '\'';
}

const ssh::Announcement& posix_shell_announcement() {
    static const ssh::Announcement announcement{mark, [](uint64_t pid) { return for_posix_shell(stop_tree(pid)); }};
    return announcement;
}

void ServersWithoutPosixShell::add(const std::string& session_id) {
    // A program run holds few sessions; the bound keeps a long one from growing the set without end.
    const auto sessions = sessions_.lock();
    if (sessions->size() >= 4096) sessions->erase(sessions->begin());
    sessions->insert(session_id);
}

}  // namespace tessaron::mcp
