/*
 * Examines, lists, renames and removes files and folders through Win32. Status comes either from
 * an open handle, through status_of, which can add owner, identity and access list, or from a
 * search record in list_folder, which cannot; status_from serves both. Links are told apart by
 * their reparse tag, and the removing functions examine a path without following it, so removing a
 * link leaves its target. remove_tree joins listing and removal, from the leaves up.
 */
#include "platform/file_system.h"

#include "platform/windows/security.h"

namespace tessaron::platform {

using namespace windows;

namespace {

std::uint64_t join(DWORD high, DWORD low) {
    return std::uint64_t{high} << 32 | low;
}

std::int64_t unix_seconds(FILETIME time) {
    constexpr std::uint64_t ticks_per_second = 10'000'000;
    constexpr std::int64_t seconds_from_1601_to_1970 = 11'644'473'600;
    // Divides before it subtracts, and subtracts in signed numbers, so times before 1970 come out
    // negative: 116444736010000000 ticks give 11644473601 - 11644473600 = 1.
    return static_cast<std::int64_t>(join(time.dwHighDateTime, time.dwLowDateTime) / ticks_per_second) -
           seconds_from_1601_to_1970;
}

/// From the record of an open file or of a search, whose fields have the same names. Junctions count as links; other
/// reparse points, such as files kept in a cloud, do not.
FileStatus status_from(const auto& record, DWORD reparse_tag) {
    const auto has = [&](DWORD attribute) { return (record.dwFileAttributes & attribute) != 0; };
    // The tag means something only with the attribute set; a search record may hold anything there
    // otherwise, so the attribute is tested first.
    const bool is_link = has(FILE_ATTRIBUTE_REPARSE_POINT) && IsReparseTagNameSurrogate(reparse_tag);
    const FileKind plain_kind = has(FILE_ATTRIBUTE_DIRECTORY) ? FileKind::directory : FileKind::regular;
    return {
        .kind = is_link ? FileKind::symlink : plain_kind,
        .size = join(record.nFileSizeHigh, record.nFileSizeLow),
        .modified_seconds = unix_seconds(record.ftLastWriteTime),
        .created_seconds = unix_seconds(record.ftCreationTime),
        .permissions = (has(FILE_ATTRIBUTE_READONLY) ? 0444U : 0666U) | (has(FILE_ATTRIBUTE_DIRECTORY) ? 0111U : 0U),
    };
}

/// With the right to read who owns it and who may use it, where the user has that right.
Handle open_to_examine(const Path& path, Links links) {
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (links == Links::no_follow ? FILE_FLAG_OPEN_REPARSE_POINT : 0);
    for (const DWORD rights : {DWORD{FILE_READ_ATTRIBUTES | READ_CONTROL}, DWORD{FILE_READ_ATTRIBUTES}}) {
        Handle file =
            adopt(::CreateFileW(path.c_str(), rights, share_everything, nullptr, OPEN_EXISTING, flags, nullptr));
        // Only a refusal is worth the second try with fewer rights. Any other failure returns at
        // once, its reason still in the thread's last error, where the callers look.
        if (file || ::GetLastError() != ERROR_ACCESS_DENIED) return file;
    }
    return Handle();
}

/// A link to a folder is removed like a folder, and a read-only file not at all until it is made writable.
IoResult<> remove_entry(const Path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return last_error();
    if (attributes & FILE_ATTRIBUTE_READONLY) ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    const auto remove = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? ::RemoveDirectoryW : ::DeleteFileW;
    return checked(remove(path.c_str()));
}

}  // namespace

IoResult<FileStatus> windows::status_of(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION record{};
    if (!::GetFileInformationByHandle(file, &record)) return last_error();
    // Should the query below fail, the tag stays 0, which marks no link.
    FILE_ATTRIBUTE_TAG_INFO tag{};
    ::GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag);
    FileStatus status = status_from(record, tag.ReparseTag);
    status.device = record.dwVolumeSerialNumber;
    status.node = join(record.nFileIndexHigh, record.nFileIndexLow);
    // The access list stands for the modes. A handle that may not read it leaves them unknown, as a file system
    // without access lists does.
    if (const auto ownership = ownership_of(file, status.is_directory())) {
        status.owner = ownership->owner;
        // The owner's bits still follow the attributes: a writable file's 0666 keeps 0600, and
        // others of 0044 make it 0644.
        status.permissions = (status.permissions & 0700) | ownership->others;
        status.modes_known = true;
    }
    return status;
}

IoResult<FileStatus> file_status(const Path& path, Links links) {
    const Handle file = open_to_examine(path, links);
    if (!file) return last_error();
    return status_of(file.get());
}

IoResult<std::vector<FolderEntry>> list_folder(const Path& folder) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW record{};
    const HANDLE search = ::FindFirstFileW((folder / L"*").c_str(), &record);
    // An empty drive lacks even the entries "." and "..".
    if (search == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
    if (search == INVALID_HANDLE_VALUE) return last_error();
    // Made only after the checks, because FindClose must not get INVALID_HANDLE_VALUE.
    const std::unique_ptr<void, decltype(&::FindClose)> owned_search(search, &::FindClose);
    do {
        const std::wstring_view name = record.cFileName;
        // These entries get no owner, device or node; a caller who needs them asks file_status.
        if (name != L"." && name != L"..") entries.push_back({folder / name, status_from(record, record.dwReserved0)});
    } while (::FindNextFileW(search, &record));
    // The loop ends on a failure too, so a partial list is not passed off as complete.
    if (::GetLastError() != ERROR_NO_MORE_FILES) return last_error();
    return entries;
}

IoResult<Path> canonical_path(const Path& path) {
    const Handle file = open_to_examine(path, Links::follow);
    if (!file) return last_error();
    const auto verbatim = wide_text_from([&](wchar_t* text, DWORD size) {
        return ::GetFinalPathNameByHandleW(file.get(), text, size, VOLUME_NAME_DOS);
    });
    if (!verbatim) return std::unexpected(verbatim.error());
    // Tested before the shorter prefix, with which it also begins: \\?\UNC\server\share becomes
    // \\server\share. Below, \\?\C:\work becomes C:\work.
    if (verbatim->starts_with(LR"(\\?\UNC\)")) return LR"(\\)" + verbatim->substr(8);
    return verbatim->starts_with(LR"(\\?\)") ? verbatim->substr(4) : *verbatim;
}

IoResult<> create_folder(const Path& folder, Access access, std::uint32_t) {
    auto security = Security::create(access);
    if (!security) return std::unexpected(security.error());
    return checked(::CreateDirectoryW(folder.c_str(), security->attributes()));
}

IoResult<> restrict_to_owner(const Path& path) {
    auto security = Security::create(Access::owner_only);
    if (!security) return std::unexpected(security.error());
    // The protected flag keeps entries of the parent folder from being inherited back in.
    return checked(::SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                      security->attributes()->lpSecurityDescriptor));
}

IoResult<> replace_file(const Path& from, const Path& to) {
    // Without MOVEFILE_COPY_ALLOWED a file is not moved to another volume; that gives an error.
    return checked(::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
}

IoResult<> rename_without_replacing(const Path& from, const Path& to) {
    return checked(::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH));
}

IoResult<> sync_folder(const Path& /*folder*/) {
    // The renames above write through.
    return {};
}

IoResult<> remove_file(const Path& path) {
    const auto status = file_status(path, Links::no_follow);
    // A link to a folder is not a directory here, so it goes on to remove_entry. When the status
    // itself fails, remove_entry reports its own error.
    if (status && status->is_directory()) return io_failure(std::errc::is_a_directory);
    return remove_entry(path);
}

IoResult<> remove_empty_folder(const Path& folder) {
    const auto status = file_status(folder, Links::no_follow);
    if (!status) return std::unexpected(status.error());
    // Links to folders are refused here, unlike in remove_file.
    if (!status->is_directory()) return io_failure(std::errc::not_a_directory);
    return checked(::RemoveDirectoryW(folder.c_str()));
}

IoResult<> remove_tree(const Path& folder) {
    const auto status = file_status(folder, Links::no_follow);
    if (!status) return std::unexpected(status.error());
    // Only the link goes; walking into it would empty the folder it points to.
    if (status->is_symlink()) return remove_entry(folder);
    if (!status->is_directory()) return io_failure(std::errc::not_a_directory);
    const auto entries = list_folder(folder);
    if (!entries) return std::unexpected(entries.error());
    for (const auto& [path, entry] : *entries) {
        // Links inside are not directories and are removed as links. The first failure ends the
        // walk, and what is gone by then stays gone.
        if (auto removed = entry.is_directory() ? remove_tree(path) : remove_entry(path); !removed) return removed;
    }
    // Last, since only an empty folder can be removed.
    return remove_entry(folder);
}

}  // namespace tessaron::platform
