#include "platform/file_system.h"

#include "platform/file.h"

namespace tessaron::platform {
namespace {

IoResult<> copy_content(File& source, File& target) {
    std::string buffer(256 * 1024, '\0');
    while (true) {
        const auto count = source.read(buffer);
        if (!count) return std::unexpected(count.error());
        if (*count == 0) break;
        if (auto written = target.write({buffer.data(), *count}); !written) return written;
    }
    // File systems without permissions refuse this; the copy is as good there as it can be.
    if (const auto status = source.status()) (void)target.set_permissions(status->permissions & 0777);
    return target.sync();
}

}  // namespace

bool path_exists(const Path& path) {
    return file_status(path).has_value();
}

bool is_file(const Path& path) {
    const auto status = file_status(path);
    return status && status->is_file();
}

bool is_folder(const Path& path) {
    const auto status = file_status(path);
    return status && status->is_directory();
}

IoResult<> create_folders(const Path& folder, Access access) {
    if (folder.empty() || is_folder(folder)) return {};
    if (folder.has_relative_path()) {
        if (auto parents = create_folders(folder.parent_path(), access); !parents) return parents;
    }
    const auto created = create_folder(folder, access);
    return is_folder(folder) ? IoResult<>() : created;
}

IoResult<> copy_to_new_file(const Path& from, const Path& to) {
    auto source = File::open(from, OpenMode::read);
    if (!source) return std::unexpected(source.error());
    auto target = File::open(to, OpenMode::create_new, {.access = Access::owner_only});
    if (!target) return std::unexpected(target.error());
    const auto copied = copy_content(*source, *target);
    target->close();
    if (!copied) (void)remove_file(to);
    return copied;
}

}  // namespace tessaron::platform
