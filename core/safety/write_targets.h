#pragma once

#include <string>
#include <vector>

#include "safety/shell_syntax.h"

namespace tessaron {

/// A file or folder that a command writes, moves, deletes or changes the mode or owner of.
struct WrittenPath {
    std::string path;         ///< as written, without quotes
    bool whole_tree = false;  ///< a recursive change, or an archive unpacked into it
    bool expands = false;     ///< a variable or a substitution, so the text does not say where
    bool prefix = false;      ///< the files whose names start with it, as split writes its pieces
};

/// The output redirections of `command`, and the operands that its program (from word `program_start` on) writes.
std::vector<WrittenPath> written_paths(const ShellCommand& command, size_t program_start);

}  // namespace tessaron
