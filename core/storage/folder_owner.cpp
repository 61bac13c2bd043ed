#include "storage/folder_owner.h"

#include <charconv>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "storage/file_names.h"

namespace tessaron {
namespace {

using platform::File;
using platform::OpenMode;

constexpr std::errc in_use = std::errc::device_or_resource_busy;

platform::IoResult<File> open_lock_file(const Path& data_dir) {
    const Path path = data_dir / owner_lock_file;
    auto file = File::open(path, OpenMode::update, {.links = platform::Links::no_follow});
    if (file || file.error() != std::errc::no_such_file_or_directory) return file;
    file = File::open(path, OpenMode::create_new, {.access = platform::Access::owner_only});
    if (file || file.error() != std::errc::file_exists) return file;
    return File::open(path, OpenMode::update, {.links = platform::Links::no_follow});
}

constexpr size_t longest_note = 512;

/// The holder's process id on the first line, and what it announced on the second.
std::string read_lock_file(const File& file) {
    std::string text(longest_note, '\0');
    text.resize(file.read_at(0, text).value_or(0));
    return text;
}

/// "<program> (process <id>)", as far as the holder has told.
std::optional<std::string> read_owner(const File& file) {
    const std::string text = read_lock_file(file);
    const auto words = split_words(std::string_view(text).substr(0, text.find('\n')));
    uint32_t pid = 0;
    if (words.size() != 2) return std::nullopt;
    const auto [end, error] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), pid);
    if (error != std::errc() || end != words[0].data() + words[0].size() || pid == 0) return std::nullopt;
    return fmt::format("{} (process {})", utf8_lossy(words[1]), pid);
}

std::string this_program() {
    const auto path = platform::executable_path();
    const std::string name = path ? platform::path_to_utf8(path->filename()) : "";
    return name.empty() || name.contains(' ') ? std::string("Tessaron") : name;
}

}  // namespace

Result<FolderOwner> FolderOwner::take(const Path& data_dir) {
    File file = TRY(with_context(open_lock_file(data_dir), "failed opening the lock of data folder {}", data_dir));
    if (!TRY(with_context(file.try_lock(), "failed locking data folder {}", data_dir))) {
        const std::string who = read_owner(file).value_or("another Tessaron program");
        return fail(CoreError(fmt::format("data folder {} is in use by {}; only one program at a time may change it, "
                                          "so this one has changed nothing",
                                          data_dir, who),
                              std::make_error_code(in_use)));
    }
    FolderOwner owner(std::move(file));
    owner.announce({});
    return owner;
}

void FolderOwner::announce(const Contact& contact) const {
    // Only for whoever is refused to read; the lock is what counts.
    const std::string text = fmt::format("{} {}\n{} {} {}\n", platform::process_id(), first_bytes(this_program(), 100),
                                         contact.kind, contact.address, contact.token);
    if (lock_.truncate(0)) std::ignore = lock_.write_at(0, first_bytes(text, longest_note));
}

std::optional<FolderOwner::Contact> FolderOwner::contact(const Path& data_dir) {
    const auto file = File::open(data_dir / owner_lock_file, OpenMode::read, {.links = platform::Links::no_follow});
    if (!file) return std::nullopt;
    const std::string text = read_lock_file(*file);
    const auto lines = split_lines(text);
    if (lines.size() < 2) return std::nullopt;
    const auto words = split_words(lines[1]);
    if (words.size() != 3) return std::nullopt;
    return Contact{.kind = std::string(words[0]), .address = std::string(words[1]), .token = std::string(words[2])};
}

bool is_folder_in_use(const CoreError& error) {
    return error.code() == in_use;
}

}  // namespace tessaron
