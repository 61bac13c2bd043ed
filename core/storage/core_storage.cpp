#include "storage/core_storage.h"

#include "base/paths.h"
#include "crypto/random.h"
#include "crypto/stored_secret.h"
#include "platform/file_system.h"
#include "storage/file_names.h"
#include "storage/folder_access.h"
#include "storage/leftovers.h"
#include "storage/record_io.h"

namespace tessaron {
namespace {

template <class Record>
Result<std::vector<Record>> load_list(const Path& path) {
    auto stored = TRY(read_record_file<std::vector<Record>>(path));
    return std::move(stored).value_or(std::vector<Record>());
}

Result<std::vector<Snippet>> load_snippets(const Path& path) {
    if (auto stored = TRY(read_record_file<std::vector<Snippet>>(path))) return *std::move(stored);
    std::vector<Snippet> snippets = builtin_snippets();
    TRY(save_record_file(path, snippets));
    return snippets;
}

Result<AppSettings> load_settings(const Path& data_dir) {
    const Path path = data_dir / settings_file;
    const AppSettings defaults = default_app_settings();
    const auto stored = TRY(read_record_file(path, defaults));
    AppSettings settings = stored.value_or(defaults);
    bool changed = !stored;
    // A file edited by hand, or by another program, is held to what a value that reaches the page's styles may be.
    keep_style_values_well_formed(settings);
    if (is_blank(settings.mcp.auth_token)) {
        settings.mcp.auth_token = random_hex_token();
        changed = true;
    }
    if (const std::string_view folder = trim(settings.default_download_dir); folder.empty() || folder == ".") {
        const Path downloads = data_dir / "downloads";
        std::ignore = platform::create_folders(downloads, Access::owner_only);  // the first download reports it
        settings.default_download_dir = display_path(downloads);
        changed = true;
    }
    if (changed) TRY(save_record_file(path, settings));
    return settings;
}

/// The values of `root` encrypted under a vault key, up to `most`.
std::vector<std::string> encrypted_values(const json::Value& root, size_t most) {
    std::vector<std::string> found;
    std::vector<const json::Value*> pending{&root};
    while (!pending.empty() && found.size() < most) {
        const json::Value& value = *pending.back();
        pending.pop_back();
        if (const auto text = value.if_string(); text && is_encrypted_secret(*text)) found.emplace_back(*text);
        if (const auto array = value.if_array()) {
            for (const auto& element : *array) pending.push_back(&element);
        } else if (const auto object = value.if_object()) {
            for (const auto& member : *object) pending.push_back(&member.value());
        }
    }
    return found;
}

/// A few of the values encrypted under the folder's key, with the JSON file that holds them.
struct EncryptedSample {
    Path file;
    std::vector<std::string> values;
};

/// How many values of one file a key is tried on: one that opens any of them is the folder's.
constexpr size_t sampled_values = 16;

/// Values encrypted under a vault key from each JSON file of the folder that holds some, with the first such file;
/// none if no file does. A file that cannot be judged is an error.
Result<std::optional<EncryptedSample>> find_encrypted_values(const Path& data_dir) {
    const auto entries = TRY(with_context(platform::list_folder(data_dir), "failed listing data dir {}", data_dir));
    std::optional<EncryptedSample> sample;
    for (const auto& entry : entries) {
        if (platform::path_to_utf8(entry.path.extension()) != ".json") continue;
        const Secret text = TRY(with_context(read_text_file(entry.path), "failed reading {}", entry.path));
        if (is_blank(text.text())) continue;
        const auto parsed = TRY(with_context(json::parse(text.text()), "failed parsing {}", entry.path));
        auto values = encrypted_values(parsed, sampled_values);
        if (values.empty()) continue;
        if (!sample) sample = EncryptedSample{entry.path, {}};
        std::ranges::move(values, std::back_inserter(sample->values));
    }
    return sample;
}

/// Another folder's key, as from a restore out of the wrong backup, opens none of this folder's secrets; taken as it
/// is, it would encrypt new secrets so that no one key opens them all.
Result<void> check_key_opens(const std::optional<EncryptedSample>& sample, const Path& path, const VaultKey& key) {
    if (!sample) return ok();
    const auto opens = [&](const std::string& value) { return decrypt_secret(key, value).has_value(); };
    if (std::ranges::any_of(sample->values, opens)) return ok();
    return fail(
        "the vault key {} opens none of the secrets stored in {}: it is not this folder's own key (restored from "
        "another backup?). Put this folder's key back from the same backup as its records; nothing has been changed",
        path, sample->file);
}

/// A new key would open none of the values encrypted under the lost one, and saves would then mix the two keys. So a
/// key is made only for a folder that holds no encrypted value, and a key found is used only if it opens them.
Result<VaultKey> open_vault_key(const Path& data_dir) {
    const Path path = data_dir / vault_key_file;
    const auto present = platform::file_status(path, platform::Links::no_follow);
    const auto sample = TRY(find_encrypted_values(data_dir));
    if (present || present.error() != std::errc::no_such_file_or_directory) {
        return load_or_create_vault_key(path, [&](const VaultKey& key) { return check_key_opens(sample, path, key); });
    }
    if (sample) {
        const Path* holder = &sample->file;
        return fail(
            "the vault key {} is missing, but {} holds secrets encrypted under it, which no new key can open. "
            "Put the key file back from a backup, or move {} away to start without those secrets; nothing "
            "has been changed",
            path, *holder, holder->filename());
    }
    return load_or_create_vault_key(path);
}

}  // namespace

Result<std::shared_ptr<CoreStorage>> open_core_storage(const Path& data_dir) {
    TRY(with_context(platform::create_folders(data_dir, Access::owner_only), "failed creating data dir {}", data_dir));
    const std::vector<Path> readable = TRY(check_folder_access(data_dir));
    FolderOwner owner = TRY(FolderOwner::take(data_dir));
    VaultKey key = TRY(open_vault_key(data_dir));
    // Only once the folder is known to open, so that a start that is refused changes nothing.
    remove_leftovers(data_dir);
    auto hosts = TRY(load_list<HostConfig>(data_dir / hosts_file));
    auto snippets = TRY(load_snippets(data_dir / snippets_file));
    auto known_hosts = TRY(load_list<KnownHostRecord>(data_dir / known_hosts_file));
    auto settings = TRY(load_settings(data_dir));
    narrow_to_user(readable);
    // As it stands now that the key has opened, and moved into the key store where it does.
    owner.keep_unchanged(data_dir / vault_key_file);
    auto storage = std::shared_ptr<CoreStorage>(new CoreStorage{
        .owner = std::move(owner),
        .data_dir = data_dir,
        .vault_key = std::move(key),
        .hosts = {data_dir / hosts_file, std::move(hosts)},
        .snippets = {data_dir / snippets_file, std::move(snippets)},
        .known_hosts = {data_dir / known_hosts_file, std::move(known_hosts)},
        .settings = {data_dir / settings_file, std::move(settings)},
    });
    storage->hosts.save_while_held(storage->owner);
    storage->snippets.save_while_held(storage->owner);
    storage->known_hosts.save_while_held(storage->owner);
    storage->settings.save_while_held(storage->owner);
    return storage;
}

Result<void> follow_other_writers(CoreStorage& storage) {
    TRY(storage.settings.follow_other_writers());
    TRY(storage.hosts.follow_other_writers());
    TRY(storage.snippets.follow_other_writers());
    return storage.known_hosts.follow_other_writers();
}

}  // namespace tessaron
