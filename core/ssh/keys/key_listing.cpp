#include "base/paths.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "ssh/keys/key_paths.h"
#include "ssh/keys/key_store.h"
#include "ssh/keys/openssh_key.h"
#include "ssh/keys/private_key.h"

namespace tessaron::ssh {
namespace {

constexpr std::string_view skipped_names[] = {"rc",          "config",          "known_hosts",
                                              "environment", "authorized_keys", "authorized_keys2"};
constexpr std::string_view skipped_endings[] = {".pub", ".tmp", ".bak", ".old"};

bool may_name_a_key(const std::string& name) {
    return !name.starts_with('.') && std::ranges::count(skipped_names, name) == 0 &&
           std::ranges::none_of(skipped_endings, [&](std::string_view ending) { return name.ends_with(ending); });
}

/// Empty for what is no text file.
Secret read_text(const Path& file) {
    Secret text = platform::is_file(file) ? platform::read_file(file, largest_key_file).value_or("") : "";
    return is_utf8(text.text()) ? text : Secret();
}

/// The part of the description that comes from the files' contents.
Result<SshKeyInfo> describe(const Path& file) {
    const Secret text = read_text(file);
    if (!text.text().contains("BEGIN ") || !text.text().contains("PRIVATE KEY")) return fail("not a private key");
    SshKeyInfo info{.public_key = std::string(trim(read_text(public_key_path(file)).text()))};
    const auto openssh = OpenSshKey::parse(text.text());
    const PublicKey key = TRY(openssh ? openssh->public_key() : PublicKey::parse(info.public_key));
    info.algorithm = key.algorithm();
    info.fingerprint = key.fingerprint();
    info.encrypted = openssh ? openssh->is_encrypted() : text.text().contains("ENCRYPTED");
    if (info.public_key.empty()) info.public_key = key.line(openssh->comment().value_or(""));
    return info;
}

void scan_key_folder(const Path& folder, bool managed, std::vector<SshKeyInfo>& keys) {
    for (const auto& [file, status] : platform::list_folder(folder).value_or(std::vector<platform::FolderEntry>())) {
        const std::string name = display_path(file.filename());
        if (!status.is_file() || !may_name_a_key(ascii_lower(name))) continue;
        Result<SshKeyInfo> info = describe(file);
        if (!info) continue;
        info->name = name;
        info->path = display_path(file);
        if (platform::path_exists(public_key_path(file))) info->public_key_path = display_path(public_key_path(file));
        info->managed = managed;
        info->created_at = std::max<int64_t>(status.created_seconds, 0);
        keys.push_back(*std::move(info));
    }
}

}  // namespace

std::vector<SshKeyInfo> list_ssh_key_files(const KeyFolders& folders) {
    std::vector<SshKeyInfo> keys;
    scan_key_folder(folders.managed, true, keys);
    if (folders.user && folders.user != folders.managed) scan_key_folder(*folders.user, false, keys);
    order_ssh_keys(keys);
    return keys;
}

void order_ssh_keys(std::vector<SshKeyInfo>& keys) {
    std::ranges::stable_sort(keys, {}, [](const SshKeyInfo& key) {
        return std::tuple(!key.managed, -key.created_at, unicode_lower(key.name));
    });
}

}  // namespace tessaron::ssh
