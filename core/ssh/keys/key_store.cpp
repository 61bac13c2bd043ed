#include "ssh/keys/key_store.h"

#include "base/clock.h"
#include "base/files.h"
#include "base/paths.h"
#include "base/text.h"
#include "platform/file_system.h"
#include "ssh/keys/key_material.h"
#include "ssh/keys/key_paths.h"
#include "storage/leftovers.h"

namespace tessaron::ssh {
namespace {

constexpr size_t longest_name = 64;

bool is_protected(std::string_view name) {
    constexpr std::string_view names[] = {"config", "known_hosts", "known_hosts.old", "authorized_keys",
                                          "authorized_keys2"};
    return std::ranges::count(names, ascii_lower(name)) > 0;
}

Result<void> check_key_name(std::string_view name) {
    if (name.empty()) return fail("key name cannot be empty");
    if (name.size() > longest_name) return fail("key name must be at most 64 characters");
    if (name == "." || name.contains("..")) return fail("invalid key name '{}'", name);
    if (!std::ranges::all_of(name,
                             [](char c) { return is_ascii_alphanumeric(c) || c == '.' || c == '-' || c == '_'; })) {
        return fail("key name may only contain ASCII letters, digits, '.', '-', and '_'");
    }
    if (is_protected(name)) return fail("reserved SSH filename '{}' cannot be used", name);
    return ok();
}

Result<void> write_pair(const Path& file, std::string_view private_text, const std::string& public_line) {
    TRY(create_file_atomic(file, private_text, Access::owner_only));
    const Result<void> written = create_file_atomic(public_key_path(file), public_line + "\n", Access::usual);
    if (!written) std::ignore = platform::remove_file(file);
    return written;
}

/// In the managed folder a pair is begun by its marker, so that a pair that a crash cut short is removed at the next
/// start (`remove_leftovers`) and a key that the user put there alone never is.
Result<void> write_marked_pair(const Path& file, std::string_view private_text, const std::string& public_line) {
    const Path marker = unfinished_pair_marker(file);
    if (const auto marked = create_file_atomic(marker, ""); !marked) {
        if (marked.error().code() == std::errc::file_exists) return fail("key '{}' is being written", file.filename());
        return marked;
    }
    const Result<void> written = write_pair(file, private_text, public_line);
    std::ignore = platform::remove_file(marker);
    std::ignore = platform::sync_folder(file.parent_path());
    return written;
}

bool lies_inside(const Path& file, const Path& folder) {
    const auto real_file = platform::canonical_path(file);
    const auto real_folder = platform::canonical_path(folder);
    return real_file && real_folder && real_file != real_folder && platform::is_within(*real_file, *real_folder);
}

}  // namespace

KeyFolders KeyFolders::of(const Path& data_dir) {
    return {data_dir / "keys", ssh_dir()};
}

Result<SshKeyInfo> generate_key_pair(const KeyFolders& folders, const GenerateKeyRequest& request) {
    const std::string name(trim(request.name));
    TRY(check_key_name(name));
    const Path folder = request.save_to_ssh_dir == true ? folders.user.value_or(folders.managed) : folders.managed;
    TRY(with_context(platform::create_folders(folder, Access::owner_only), "failed creating SSH key directory {}",
                     folder));
    const Path file = folder / name;
    // A link counts, even one that leads nowhere.
    const auto is_taken = [](const Path& path) {
        return platform::file_status(path, platform::Links::no_follow).has_value();
    };
    if (is_taken(file) || is_taken(public_key_path(file))) {
        return fail("key '{}' already exists at {}", name, file);
    }

    const std::string comment = on_one_line(non_blank(request.comment).value_or(name));
    const KeyMaterial material = TRY(generate_key_material(ascii_lower(trim(request.algorithm))));
    const OpenSshKey key =
        TRY(with_context(OpenSshKey::create(material, comment, request.passphrase.value_or("").text()),
                         "failed encrypting private key"));
    const PublicKey public_key = TRY(key.public_key());
    const bool managed = folder == folders.managed;
    TRY((managed ? write_marked_pair : write_pair)(file, key.to_text(), public_key.line(comment)));
    return SshKeyInfo{.name = name,
                      .path = display_path(file),
                      .public_key_path = display_path(public_key_path(file)),
                      .algorithm = public_key.algorithm(),
                      .fingerprint = public_key.fingerprint(),
                      .public_key = public_key.line(comment),
                      .encrypted = key.is_encrypted(),
                      .managed = managed,
                      .created_at = unix_seconds()};
}

Result<void> delete_key_file(const KeyFolders& folders, std::string_view path) {
    path = trim(path);
    if (path.empty()) return fail("key path cannot be empty");
    const Path given = platform::path_from_utf8(path);
    // Before resolving, or a link would pass for its target.
    const auto status =
        TRY(with_context(platform::file_status(given, platform::Links::no_follow), "SSH key not found at {}", path));
    if (!status.is_file()) return fail("refusing to delete non-file SSH key path");
    const Path file = TRY(with_context(platform::canonical_path(given), "SSH key not found at {}", path));
    const std::string name = ascii_lower(display_path(file.filename()));
    if (is_protected(name)) return fail("refusing to delete protected SSH file '{}'", name);

    for (const Path& folder : {folders.managed, folders.user.value_or(folders.managed)}) {
        if (!lies_inside(file, folder)) continue;
        TRY(with_context(platform::remove_file(file), "failed deleting SSH key {}", file));
        const Path public_file = public_key_path(file);
        if (lies_inside(public_file, folder) && platform::is_file(public_file))
            std::ignore = platform::remove_file(public_file);
        return ok();
    }
    return fail("refusing to delete key outside managed keys or ~/.ssh directory");
}

}  // namespace tessaron::ssh
