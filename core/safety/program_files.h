#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Programs that run a file as their program: a shell's script, an interpreter's, a database client's statements, an
// awk or a sed program, a build, test or task tool's recipe. What runs is what the file holds when it runs, and an
// agent may have written it a call before: such a file is rated by its text where that can be read, and fails closed
// where it cannot.

namespace tessaron {

/// Who reads a program file, and so how its text is rated.
enum class ProgramFileReader {
    shell,        ///< a shell's script, run or sourced
    statements,   ///< a database client's statements
    awk,          ///< an awk program
    sed,          ///< a sed script
    interpreter,  ///< another language's program, rated as that interpreter's inline code
    executable,   ///< a program run by its path, read as its first line says
    recipe,       ///< a build, test or task tool's recipe, or a project's install scripts: any command at all
};

struct ProgramFile {
    ProgramFileReader reader;
    /// The file as the words name it. Empty for a recipe, which the tool finds by itself and which is never read.
    std::string path;
    /// The program that reads it, by its name, in lower case: `python3`, `awk`, `make`.
    std::string program;
};

/// The files that `program_words` (not empty, past wrappers) run as a program. Standard input named as the file is
/// left to the rating of the input.
std::vector<ProgramFile> program_files_run_by(std::span<const std::string> program_words);

/// Who reads an executable file by its first line: `#!/usr/bin/env python3` is python3's, a file with no such line
/// is the shell's. The reader and the program's name; `interpreter` with an empty name when the line names a reader
/// that no rating knows.
ProgramFile reader_of_executable(std::string_view text);

}  // namespace tessaron
