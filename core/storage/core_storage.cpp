#include "storage/core_storage.h"

#include "base/paths.h"
#include "crypto/random.h"
#include "platform/file_system.h"
#include "storage/file_names.h"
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

}  // namespace

Result<std::shared_ptr<CoreStorage>> open_core_storage(const Path& data_dir) {
    TRY(with_context(platform::create_folders(data_dir, Access::owner_only), "failed creating data dir {}", data_dir));
    VaultKey key = TRY(load_or_create_vault_key(data_dir / vault_key_file));
    auto hosts = TRY(load_list<HostConfig>(data_dir / hosts_file));
    auto snippets = TRY(load_snippets(data_dir / snippets_file));
    auto known_hosts = TRY(load_list<KnownHostRecord>(data_dir / known_hosts_file));
    auto settings = TRY(load_settings(data_dir));
    return std::shared_ptr<CoreStorage>(new CoreStorage{
        .data_dir = data_dir,
        .vault_key = std::move(key),
        .hosts = {data_dir / hosts_file, std::move(hosts)},
        .snippets = {data_dir / snippets_file, std::move(snippets)},
        .known_hosts = {data_dir / known_hosts_file, std::move(known_hosts)},
        .settings = {data_dir / settings_file, std::move(settings)},
    });
}

Result<void> follow_other_writers(CoreStorage& storage) {
    TRY(storage.settings.follow_other_writers());
    TRY(storage.hosts.follow_other_writers());
    TRY(storage.snippets.follow_other_writers());
    return storage.known_hosts.follow_other_writers();
}

}  // namespace tessaron
