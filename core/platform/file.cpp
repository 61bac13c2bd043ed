#include "platform/file.h"

namespace tessaron::platform {

IoResult<std::uint64_t> File::size() const {
    const auto found = status();
    if (!found) return std::unexpected(found.error());
    return found->size;
}

IoResult<> File::sync_and_close() {
    const auto synced = sync();
    close();
    return synced;
}

IoResult<std::string> read_file(const Path& path, std::uint64_t limit) {
    auto file = File::open(path, OpenMode::read);
    if (!file) return std::unexpected(file.error());
    const auto status = file->status();
    if (!status) return std::unexpected(status.error());
    // A pipe or a device has no end to read to.
    if (!status->is_file()) return io_failure(std::errc::invalid_argument);
    const std::uint64_t size = status->size;
    if (size > limit) return io_failure(std::errc::file_too_large);

    // The spare byte finds the end in one pass; files of /proc and /sys state no true size and need the loop.
    std::string text(size + 1, '\0');
    for (std::size_t filled = 0;; text.resize(2 * text.size() + 4096)) {
        const auto count = file->read(std::span(text).subspan(filled));
        if (!count) return std::unexpected(count.error());
        filled += *count;
        if (filled > limit) return io_failure(std::errc::file_too_large);
        if (filled < text.size()) {
            text.resize(filled);
            return text;
        }
    }
}

}  // namespace tessaron::platform
