#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Programs that run code which their command line does not show: code handed over in an option, read from standard
// input, or named by a variable. Such code cannot be rated, so whoever finds it fails closed.

namespace tessaron {

/// Interpreters that run a program handed to them in an option or on their input. A versioned name such as
/// python3.12 or tclsh8.6 is one of them too.
inline constexpr std::string_view interpreter_names =
    "python python2 python3 pypy pypy3 perl ruby node nodejs php lua luajit tclsh wish rscript r irb expect deno bun "
    "osascript julia guile sbcl clisp ecl racket octave gnuplot ghci scala groovy elixir erl swipl gforth dc jshell "
    "m4 gm4";

/// awk by its names.
inline constexpr std::string_view awk_names = "awk gawk mawk nawk original-awk goawk bwk-awk busybox-awk";

/// The name without its version: python for python3.12, tclsh for tclsh8.6, php for php8.2.
std::string interpreter_family(std::string_view name);

bool is_interpreter(std::string_view name);

/// Who takes a program's standard input as code.
enum class CodeInput {
    none,
    shell,        ///< a shell with no command and no script, which reads its commands from the input
    interpreter,  ///< an interpreter with no script, which reads its program from the input
};

/// `program_words` is not empty.
CodeInput code_input(std::span<const std::string> program_words);

/// The reasons why `program_words`, which is not empty, runs code that its words do not show.
std::vector<std::string> hidden_code(std::span<const std::string> program_words);

/// Whether `input`, given to `program_words` (not empty) as its standard input, is read by a database client whose
/// meta-commands or statements in it run a program or write a file.
bool runs_from_sql_input(std::span<const std::string> program_words, std::string_view input);

/// The variable's name when `word` assigns one that changes which program runs or what it runs, such as `PATH` or
/// `LD_PRELOAD`.
std::optional<std::string> code_variable(std::string_view word);

/// The variables that `program_words` (not empty) gives a value other than by `NAME=value`: `for NAME in`,
/// `read NAME`, `getopts s NAME`, `printf -v NAME`, `mapfile NAME`, `let NAME=1`, a name reference.
std::vector<std::string> variables_set_by(std::span<const std::string> program_words);

/// The variables that expansions in `word` assign: `${NAME:=value}`, `${NAME=value}`, `$(( NAME = 1 ))`.
std::vector<std::string> variables_set_in(std::string_view word);

/// The variables that an arithmetic command such as `(( PATH = 1 ))` assigns.
std::vector<std::string> variables_set_in_arithmetic(std::string_view text);

/// Whether a sed script runs commands (`e`, the `e` flag), and the files it writes (`w`, the `w` flag).
struct SedScript {
    bool runs_commands = false;
    std::vector<std::string> written;
};
SedScript read_sed_script(std::string_view script);

}  // namespace tessaron
