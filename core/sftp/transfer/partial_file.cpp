#include "sftp/transfer/partial_file.h"

#include <fmt/format.h>

#include "base/utf8.h"

namespace tessaron::sftp {

std::string partial_name(std::string_view name) {
    constexpr size_t longest_name = 255;
    if (name.size() + partial_suffix.size() <= longest_name) return fmt::format("{}{}", name, partial_suffix);
    return fmt::format("{}~{:016x}{}", first_bytes(name, 200), std::hash<std::string_view>()(name), partial_suffix);
}

}  // namespace tessaron::sftp
