#include "storage/folder_owner.h"

#include <charconv>
#include <mutex>

#include "base/files.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/secret.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "storage/file_names.h"

namespace tessaron {
namespace {

using platform::File;
using platform::OpenMode;

constexpr std::errc in_use = std::errc::device_or_resource_busy;

/// A lock file takes the contact, token and all. One that others could read may be held open by them, which no change
/// of its modes undoes: unless a live owner holds it, it is to be made anew.
bool is_to_make_anew(const File& file) {
    const auto status = file.status();
    return status && status->owner == platform::Owner::user &&
           (status->others_may_read() || status->others_may_write()) && file.try_lock().value_or(false);
}

platform::IoResult<File> open_lock_file(const Path& data_dir, bool again = false) {
    const Path path = data_dir / owner_lock_file;
    auto file = File::open(path, OpenMode::update, {.links = platform::Links::no_follow});
    if (file && !again && is_to_make_anew(*file)) {
        if (const auto removed = platform::remove_file(path); !removed) return std::unexpected(removed.error());
        return open_lock_file(data_dir, true);
    }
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

/// Only for whoever is refused to read; the lock is what counts.
void write_note(const File& lock, const FolderOwner::Contact& contact) {
    const std::string text = fmt::format("{} {}\n{} {} {}\n", platform::process_id(), first_bytes(this_program(), 100),
                                         contact.kind, contact.address, contact.token);
    if (lock.truncate(0)) std::ignore = lock.write_at(0, first_bytes(text, longest_note));
}

Failure in_use_by(const Path& data_dir, std::string_view who) {
    return fail(CoreError(fmt::format("data folder {} is in use by {}; only one program at a time may change it, "
                                      "so this one has changed nothing",
                                      data_dir, who),
                          std::make_error_code(in_use)));
}

/// `.<name>.lock` in the folder that holds the data folder. Where that folder takes no file of ours, or another
/// account's file is there, the folder's own lock has to do.
std::optional<Path> beside_lock_path(const Path& data_dir) {
    const auto real = platform::canonical_path(data_dir);
    if (!real || !real->has_parent_path() || real->filename().empty()) return std::nullopt;
    return real->parent_path() /
           platform::path_from_utf8(fmt::format(".{}.lock", platform::path_to_utf8(real->filename())));
}

std::optional<File> open_beside_lock(const Path& data_dir, bool again = false) {
    const auto found = beside_lock_path(data_dir);
    if (!found) return std::nullopt;
    const Path& path = *found;
    auto file = File::open(path, OpenMode::update, {.links = platform::Links::no_follow});
    if (!file && file.error() == std::errc::no_such_file_or_directory) {
        file = File::open(path, OpenMode::create_new, {.access = platform::Access::owner_only});
        if (!file && file.error() == std::errc::file_exists) {
            file = File::open(path, OpenMode::update, {.links = platform::Links::no_follow});
        }
    }
    if (!file) return std::nullopt;
    const auto status = file->status();
    if (!status || !status->is_file() || status->owner != platform::Owner::user) return std::nullopt;
    if (!again && is_to_make_anew(*file)) {
        if (!platform::remove_file(path)) return std::nullopt;
        return open_beside_lock(data_dir, true);
    }
    return *std::move(file);
}

}  // namespace

/// The vault key's file is far smaller; one that has grown past this is another.
constexpr uint64_t longest_kept_file = 64 * 1024;

struct FolderOwner::Held {
    Path data_dir;
    File lock;
    /// A lock beside the folder, named for it: it stays when the folder's own lock is deleted, or the folder moved
    /// away and copied back, so that no later start takes the folder while this process lives.
    std::optional<File> beside;
    platform::FileStatus folder;
    std::mutex mutex;
    Contact contact;
    /// Files whose text the records depend on, as they were read at the start.
    std::vector<std::pair<Path, Secret>> unchanged;
};

FolderOwner::FolderOwner(std::unique_ptr<Held> held) : held_(std::move(held)) {}
FolderOwner::FolderOwner(FolderOwner&&) noexcept = default;
FolderOwner::~FolderOwner() = default;

Result<FolderOwner> FolderOwner::take(const Path& data_dir) {
    // The lock beside the folder comes first: a start that gets it knows that no owner of this path lives.
    File file = TRY(with_context(open_lock_file(data_dir), "failed opening the lock of data folder {}", data_dir));
    std::optional<File> beside = open_beside_lock(data_dir);
    if (beside && !beside->try_lock().value_or(true)) {
        return in_use_by(
            data_dir,
            read_owner(file).or_else([&] { return read_owner(*beside); }).value_or("another Tessaron program"));
    }
    if (!TRY(with_context(file.try_lock(), "failed locking data folder {}", data_dir))) {
        return in_use_by(data_dir, read_owner(file).value_or("another Tessaron program"));
    }
    const auto folder = TRY(with_context(platform::file_status(data_dir), "failed checking data dir {}", data_dir));
    FolderOwner owner(std::unique_ptr<Held>(new Held{data_dir, std::move(file), std::move(beside), folder}));
    owner.announce({});
    return owner;
}

void FolderOwner::keep_unchanged(const Path& path) {
    const std::lock_guard guard(held_->mutex);
    held_->unchanged.emplace_back(path, Secret(read_text_file(path, longest_kept_file).value_or("")));
}

Result<void> FolderOwner::check_unchanged() const {
    for (const auto& [path, text] : held_->unchanged) {
        const auto now = read_text_file(path, longest_kept_file);
        if (now && Secret(*now) == text) continue;
        return fail(CoreError(
            fmt::format("{} was replaced or removed while Tessaron ran; nothing was saved, so that no secret is stored "
                        "under a key that the folder no longer holds. Put back the file that was there, or restart "
                        "Tessaron to open the folder as it is now",
                        path),
            std::make_error_code(std::errc::operation_not_permitted)));
    }
    return ok();
}

Result<void> FolderOwner::check_still_held() const {
    Held& held = *held_;
    const std::lock_guard guard(held.mutex);
    TRY(check_unchanged());
    if (held.folder.node == 0) return ok();  // the system cannot tell one folder from another
    const Path lock_path = held.data_dir / owner_lock_file;
    const auto folder = platform::file_status(held.data_dir);
    const auto named = platform::file_status(lock_path, platform::Links::no_follow);
    const auto locked = held.lock.status();
    if (folder && folder->is_same_file(held.folder) && named && locked && named->is_same_file(*locked)) return ok();
    // Only deleted, while the lock beside the folder kept every later start out: this process still owns it.
    if (folder && folder->is_same_file(held.folder) && held.beside && !named &&
        named.error() == std::errc::no_such_file_or_directory) {
        if (auto again = open_lock_file(held.data_dir); again && again->try_lock().value_or(false)) {
            held.lock = *std::move(again);
            write_note(held.lock, held.contact);
            if (held.beside) write_note(*held.beside, held.contact);
            return ok();
        }
    }
    return fail(CoreError(
        fmt::format("data folder {} was moved, replaced or had its lock replaced while Tessaron ran, so another "
                    "program may own it now; nothing was saved, lest that program's records be overwritten. Restart "
                    "Tessaron to open the folder as it is now",
                    held.data_dir),
        std::make_error_code(in_use)));
}

void FolderOwner::announce(const Contact& contact) const {
    const std::lock_guard guard(held_->mutex);
    held_->contact = contact;
    write_note(held_->lock, contact);
    // Where a later start looks when the folder's own lock has been deleted.
    if (held_->beside) write_note(*held_->beside, contact);
}

std::optional<FolderOwner::Contact> FolderOwner::contact(const Path& data_dir) {
    std::vector<Path> notes{data_dir / owner_lock_file};
    if (auto beside = beside_lock_path(data_dir)) notes.push_back(*std::move(beside));
    for (const Path& note : notes) {
        const auto file = File::open(note, OpenMode::read, {.links = platform::Links::no_follow});
        if (!file) continue;
        const auto status = file->status();
        // What another account wrote, or could have, might send the token to its own socket.
        if (!status || status->owner != platform::Owner::user || status->others_may_write()) continue;
        const std::string text = read_lock_file(*file);
        const auto lines = split_lines(text);
        if (lines.size() < 2) continue;
        const auto words = split_words(lines[1]);
        if (words.size() != 3 || words[1].empty()) continue;
        return Contact{.kind = std::string(words[0]), .address = std::string(words[1]), .token = std::string(words[2])};
    }
    return std::nullopt;
}

bool is_folder_in_use(const CoreError& error) {
    return error.code() == in_use;
}

}  // namespace tessaron
