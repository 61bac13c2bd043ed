/*
 * Locates the runtime file and recognises loopback hosts by spelling alone, without looking names
 * up.
 */
#include "mcp/runtime_file.h"

#include "base/text.h"
#include "storage/file_names.h"

namespace tessaron::mcp {

Path runtime_file_path(const Path& data_dir) {
    return data_dir / runtime_file;
}

std::string_view bare_host(std::string_view host) {
    return trim_end(trim_start(trim(host), "["), "]");
}

bool is_loopback_host(std::string_view host) {
    const std::string name = ascii_lower(bare_host(host));
    return name == "127.0.0.1" || name == "localhost" || name == "::1";
}

}  // namespace tessaron::mcp
