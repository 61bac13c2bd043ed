/*
 * Decides whether a single name may be used for a local file, and joins an accepted name to its
 * folder. The platform selects the rule, and the join then checks its own result as well.
 */
#include "sftp/local_names.h"

#include "base/text.h"
#include "base/utf8.h"
#include "platform/machine.h"
#include "platform/path.h"
#include "sftp/remote_path.h"

namespace tessaron::sftp {
namespace {

Failure invalid_name(std::string_view name) {
    return fail("unsafe or invalid entry name: '{}'", peer_text(name));
}

bool has_control_character(std::string_view text) {
    while (!text.empty()) {
        // Whole characters are tested, not bytes: "À" is C3 80 in UTF-8, and its second byte alone
        // would pass for a control character.
        const DecodedChar next = decode_char(text);
        if (next.code < 0x20 || (next.code >= 0x7F && next.code <= 0x9F)) return true;
        text.remove_prefix(next.size);
    }
    return false;
}

bool is_device_name(std::string_view name) {
    // Only the part before the first dot counts, so "nul.tar.gz" is refused, while "console" and
    // "COM10" pass.
    const std::string stem = ascii_upper(name.substr(0, name.find('.')));
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

Result<void> check_windows_file_name(std::string_view name) {
    // Windows drops trailing dots and spaces, so "a." would land on "a".
    if (name.empty() || name.ends_with('.') || name.ends_with(' ') || has_control_character(name) ||
        name.find_first_of(R"(/\:<>"|?*)") != name.npos) {
        return invalid_name(name);
    }
    if (is_device_name(name)) return fail("reserved Windows device name not allowed: '{}'", peer_text(name));
    return ok();
}

Result<void> check_local_file_name(std::string_view name) {
    if (platform::os_name() == "windows") return check_windows_file_name(name);
    return validate_remote_entry_name(name) ? ok() : invalid_name(name);
}

Result<Path> ensure_within_dir(const Path& folder, std::string_view name) {
    TRY(check_local_file_name(name));
    Path path = folder / platform::path_from_utf8(name);
    // Appending "" ends both sides in a separator, so "/x" and "/x/" compare equal. The comparison
    // is on text alone and does not look at the disk.
    if (path.parent_path() / "" != folder / "") return fail("Zip-Slip protection blocked path escape: '{}'", path);
    return path;
}

}  // namespace tessaron::sftp
