#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A transfer writes beside its destination and renames when the file is whole. What an interrupted one leaves behind
// is a gap-free start of the source, from which the next one goes on.

namespace tessaron::sftp {

inline constexpr std::string_view partial_suffix = ".tessaron.part";

/// The name with the suffix, shortened where that would be too long for a file system.
std::string partial_name(std::string_view name);

struct FileState {
    uint64_t size;
    int64_t modified;  ///< Seconds since 1970.
};

/// A partial file that is older than its source holds the start of some earlier version.
constexpr bool can_resume(FileState partial, FileState source) {
    return partial.size > 0 && partial.size < source.size && partial.modified >= source.modified;
}

}  // namespace tessaron::sftp
