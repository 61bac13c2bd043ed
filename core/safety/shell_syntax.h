#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// As much of the POSIX shell's syntax as rating a command needs. Every function is one linear pass and accepts any
// text: what is left open runs to the end.

namespace tessaron {

/// How one family of `/bin/sh` reads the constructs that shells disagree on. A command runs in whichever the server
/// has, so a rating reads it in each and keeps the worst.
struct ShellReading {
    std::string_view shells;
    bool both_outputs_redirect;  ///< `&>f` and `&>>f` redirect; elsewhere `&` ends the command and `>f` starts the next
    bool ansi_c_quotes;          ///< `$'...'` decodes escapes; elsewhere it is a `$` and a single-quoted string
};

inline constexpr ShellReading shell_readings[] = {
    {"bash zsh mksh busybox-ash", true, true},
    {"dash posh", false, false},
    {"ksh93", false, true},
};

/// Whether some of `text` is read differently by the readings above.
bool readings_differ(std::string_view text);

/// Has the functions of this file read as `reading` on this thread while it lives; the first reading otherwise.
class ShellReadingScope {
public:
    explicit ShellReadingScope(const ShellReading& reading);
    ~ShellReadingScope();
    ShellReadingScope(const ShellReadingScope&) = delete;
    ShellReadingScope& operator=(const ShellReadingScope&) = delete;

private:
    const ShellReading* previous_;
};

using ShellWords = std::vector<std::string>;

/// What the shell does to a word besides removing its quotes, which the word's text no longer shows.
enum WordMark : uint8_t {
    quoted = 1,        ///< some of it was quoted
    expands = 2,       ///< a parameter, a substitution or arithmetic: its value is known only when it runs
    globs = 4,         ///< a pattern or a brace expansion, which becomes other words
    splits = 8,        ///< $IFS, which parts words where the text shows no blank
    unreadable = 16,   ///< ANSI-C quoting that shells end in different places
    redirection = 32,  ///< an operator such as `>`, `2>>` or `<`, with its target when attached
};

/// One command's words, without their quotes, and a mark for each (a set of `WordMark`).
struct ShellCommand {
    ShellWords words;
    std::vector<uint8_t> marks;
};

/// The lines after `<<WORD` up to WORD, which the shell hands to a command as its input.
struct HereDocument {
    std::string_view body;
    bool expands;  ///< WORD was not quoted, so substitutions in the body run
};

struct CommandSegment {
    std::string_view text;  ///< trimmed, with its quotes; here-documents left out
    std::vector<HereDocument> documents;
    bool piped = false;  ///< its output is the next segment's input
    /// Ended by a lone `&`: it runs on beside what follows, and after the shell that started it has ended.
    bool background = false;
};

/// The parts of a list or pipeline.
std::vector<CommandSegment> split_command_segments(std::string_view text);

/// The commands of a segment. There is more than one only where parentheses part them, as in `case $x in a) reboot`.
/// A redirection is a word of its own, as in `echo a>f`, which gives `echo`, `a` and `>f`.
std::vector<ShellCommand> split_shell_words(std::string_view segment);

/// The texts inside the outermost `$(...)`, `` `...` ``, `<(...)` and `>(...)`, unless they are blank; here-documents
/// are left out.
std::vector<std::string_view> find_substitutions(std::string_view text);

/// The same in the body of a here-document whose word was not quoted, where quotes are plain characters.
std::vector<std::string_view> find_document_substitutions(std::string_view body);

/// Whether every shell takes `text` as one program and its arguments, running nothing else and redirecting no output.
bool is_simple_command(std::string_view text);

}  // namespace tessaron
