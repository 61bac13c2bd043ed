/*
 * Lists, reads and deletes the recordings in one folder. Reading and deleting first turn the given
 * name into a path through `recording_path`, which takes only a plain `.cast` name. Listing reads
 * just the start of each file and falls back to the file's own status where the header gives
 * nothing.
 */
#include "terminal/recording/library.h"

#include "base/files.h"
#include "base/json.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "terminal/recording/cast_file.h"

namespace tessaron {
namespace {

constexpr size_t header_size_limit = 16 * 1024;

Result<Path> recording_path(const Path& folder, std::string_view file_name) {
    const std::string_view name = trim(file_name);
    const Path path = platform::path_from_utf8(name);
    // A root name needs its own check: on Windows "C:x.cast" has no slash, yet joining it would
    // replace the folder. Dots in a row are refused anywhere, even in "a..b.cast", so
    // `cleaned_title` must not produce them.
    const bool is_plain = !name.contains('/') && !name.contains('\\') && !name.contains('\0') && !path.has_root_name();
    if (!is_plain || name.contains("..") || !name.ends_with(".cast")) {
        return fail("invalid recording file name: {}", file_name);
    }
    return folder / path;
}

Result<json::Value> read_header(const Path& path) {
    auto file = TRY(platform::File::open(path, platform::OpenMode::read));
    std::string start(header_size_limit, '\0');
    // Cuts the buffer to what was read, since most files may be shorter or longer than it. A
    // header line that exceeds the buffer is cut, does not parse and counts as broken.
    start.resize(TRY(file.read(start)));
    return json::parse(start.substr(0, start.find('\n')));
}

RecordingInfo describe(const Path& path, const std::string& name, const platform::FileStatus& status) {
    // An unreadable header becomes null, and each field then falls back by itself, so a header
    // that lacks only its title keeps its time and size.
    const json::Value header = read_header(path).value_or(nullptr);
    RecordingInfo info{.file_name = name, .size_bytes = status.size};
    info.title = json::as_text(json::member(header, "title")).value_or(name);
    info.created_at =
        json::as_int(json::member(header, "timestamp")).value_or(std::max<int64_t>(status.modified_seconds, 0));
    info.width = static_cast<uint32_t>(json::as_uint(json::member(header, "width")).value_or(info.width));
    info.height = static_cast<uint32_t>(json::as_uint(json::member(header, "height")).value_or(info.height));
    return info;
}

}  // namespace

Result<std::vector<RecordingInfo>> list_session_recordings(const Path& folder) {
    std::vector<RecordingInfo> rows;
    // The folder is created with the first recording, so a missing one means an empty list.
    if (!platform::is_folder(folder)) return rows;
    const auto entries = TRY(platform::list_folder(folder));
    for (const platform::FolderEntry& entry : entries) {
        const std::string name = platform::path_to_utf8(entry.path.filename());
        // Names are handed back as UTF-8 to read or delete a file, so one that is not UTF-8 is
        // left out.
        if (entry.path.extension() != ".cast" || !is_utf8(name)) continue;
        const auto status = platform::file_status(entry.path);
        // A file that vanished since the folder was listed is skipped and does not fail the list.
        if (status && status->is_file()) rows.push_back(describe(entry.path, name, *status));
    }
    std::ranges::stable_sort(rows, std::greater{}, &RecordingInfo::created_at);
    return rows;
}

Result<std::string> read_session_recording(const Path& folder, std::string_view file_name) {
    const Path path = TRY(recording_path(folder, file_name));
    const auto status = TRY(with_context(platform::file_status(path), "recording not found: {}", file_name));
    // Checked before the whole file is loaded. A file of exactly the limit passes, as `CastFile`
    // may fill it that far.
    if (status.size > recording_size_limit) return fail("recording exceeds 64 MiB inline replay limit");
    return with_context(read_text_file(path), "failed reading recording {}", file_name);
}

Result<void> delete_session_recording(const Path& folder, std::string_view file_name) {
    const Path path = TRY(recording_path(folder, file_name));
    if (platform::path_exists(path)) TRY(platform::remove_file(path));
    return ok();
}

}  // namespace tessaron
