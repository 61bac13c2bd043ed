#include "mcp/local_places.h"

#include <algorithm>
#include <array>

#include "base/paths.h"
#include "base/text.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/path.h"
#include "platform/process.h"
#include "safety/redact.h"

namespace tessaron::mcp {
namespace {

/// A file up to this size is read whole to tell what it holds; of a larger one, which a credential store is not, its
/// start and its end. A store's mark counts only in the first piece.
constexpr uint64_t whole_file_bytes = 4 << 20;
constexpr size_t piece_bytes = 1 << 20;
constexpr size_t head_bytes = 64 << 10;
/// Enough of the end of one piece, kept before the next, for a mark or a key's header line to lie across the two.
constexpr size_t overlap_bytes = 256;

// Lower case, a slash before and after every name.
constexpr std::string_view known_pieces[] = {
    // Credentials, wherever they lie.
    "/.ssh/", "/authorized_keys/", "/.gnupg/", "/.aws/", "/.kube/", "/.docker/", "/.azure/", "/.password-store/",
    "/.vault.key/", "/keyrings/",
    // What starts at login or boot, and the programs that run.
    "/start menu/programs/startup/", "/windows/system32/", "/windows/syswow64/", "/etc/", "/usr/bin/", "/usr/sbin/",
    "/usr/local/bin/", "/usr/local/sbin/", "/bin/", "/sbin/", "/lib/systemd/", "/usr/lib/systemd/", "/var/spool/cron/",
    "/launchagents/", "/launchdaemons/", "/.bashrc/", "/.zshrc/", "/.profile/", "/.bash_profile/", "/.bash_login/",
    "/.bash_logout/"};

/// The programs that are installed together, beside one another.
constexpr std::string_view own_program_names[] = {"tessaron", "tessaron-mcp", "tessaron-headless"};

// Names of files that hold keys, tokens or passwords, in lower case.
constexpr std::string_view secret_names[] = {"id_rsa",
                                             "id_dsa",
                                             "id_ecdsa",
                                             "id_ed25519",
                                             "id_ecdsa_sk",
                                             "id_ed25519_sk",
                                             "identity",
                                             ".netrc",
                                             "_netrc",
                                             ".pgpass",
                                             ".git-credentials",
                                             "credentials",
                                             ".vault.key",
                                             "secring.gpg",
                                             ".htpasswd",
                                             "rclone.conf",
                                             "application_default_credentials.json",
                                             "credentials.json",
                                             "credentials.toml",
                                             "credentials.tfrc.json",
                                             "access_tokens.db",
                                             "credentials.db",
                                             "legacy_credentials",
                                             "shadow",
                                             "gshadow",
                                             "master.passwd",
                                             "keys.txt",
                                             "secrets.yml",
                                             "secrets.yaml",
                                             "secrets.json",
                                             "secrets.toml",
                                             "token",
                                             "token.json",
                                             "accesstokens.json",
                                             "cookies.txt",
                                             ".env"};
constexpr std::string_view secret_endings[] = {".ppk",    ".key",     ".p12",  ".pfx",    ".jks",  ".keystore",
                                               ".kdbx",   ".kdb",     ".env",  ".tfvars", ".ovpn", ".keytab",
                                               ".psafe3", ".opvault", ".1pux", ".1pif"};
// Names that tickets and caches of credentials start with.
constexpr std::string_view secret_starts[] = {"krb5cc_", "credentials.", "secrets."};
// Dot-files that keep no secret and that ordinary folders hold, as a site or a project does. Their content is still
// read.
constexpr std::string_view plain_dot_names[] = {
    ".gitignore", ".gitattributes", ".gitkeep",  ".keep",         ".editorconfig", ".htaccess", ".nojekyll",
    ".ds_store",  ".prettierrc",    ".eslintrc", ".eslintignore", ".dockerignore", ".nvmrc",    ".browserslistrc"};
// A dot-folder that ordinary folders hold: a site's published, well-known files.
constexpr std::string_view plain_dot_folders[] = {".well-known"};

/// A shell's, a client's or an editor's history: what was typed, passwords on command lines too.
bool is_history_name(std::string_view name) {
    const std::string_view bare = trim_start(name, ".");
    return bare == "history" || bare == "lesshst" || bare == "viminfo" || bare.ends_with("_history") ||
           bare.ends_with("-history") || bare.contains("_history.") || bare == "zhistory";
}

// What such a file holds, wherever in it: a key may follow any amount of other text.
constexpr std::string_view secret_marks[] = {"PuTTY-User-Key-File-",  "openssh-key-v1",   "SSH PRIVATE KEY FILE FORMAT",
                                             "aws_secret_access_key", "client-key-data:", "# Netscape HTTP Cookie File",
                                             "# HTTP Cookie File"};
// What the binary stores start with. So short a mark would turn up by chance in a large file, so only its start counts.
constexpr std::string_view store_marks[] = {"\x03\xd9\xa2\x9a", "\xfe\xed\xfe\xed"};

/// A table whose first line names a column of passwords or secrets, as a password manager's export has.
bool has_secret_column(std::string_view text) {
    constexpr std::string_view columns[] = {"password", "passwd", "login_password", "secret", "totp", "private_key"};
    const std::string_view header = text.substr(0, std::min(text.find('\n'), size_t{4096}));
    for (const char separator : {',', ';', '\t'}) {
        if (!header.contains(separator)) continue;
        for (std::string_view field : split(header, std::string_view(&separator, 1))) {
            field = trim(trim(field), "\"'");
            const std::string lower = ascii_lower(field);
            if (std::ranges::find(columns, lower) != std::end(columns)) return true;
        }
    }
    return false;
}

/// A line of the form that network clients keep logins in: `machine host login user password secret`.
bool has_login_line(std::string_view text) {
    for (size_t at = text.find("machine "); at != std::string_view::npos; at = text.find("machine ", at + 1)) {
        if (at > 0 && text[at - 1] != '\n' && text[at - 1] != ' ' && text[at - 1] != '\t') continue;
        // The rest of the line is read once, whatever else on it starts the same way.
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.substr(at, end - at).contains(" password ")) return true;
        at = end;
    }
    return false;
}

bool holds_secret_text(std::string_view text) {
    if (holds_secret_form(text) || has_login_line(text)) return true;
    for (size_t begin = text.find("-----BEGIN "); begin != std::string_view::npos;
         begin = text.find("-----BEGIN ", begin + 1)) {
        const std::string_view label = text.substr(begin, 80);
        if (label.substr(0, label.find('\n')).contains("PRIVATE KEY")) return true;
    }
    return std::ranges::any_of(secret_marks, [&](std::string_view mark) { return text.contains(mark); });
}

/// In lower case, with a slash before and after every name, so that a folder matches as its content does.
std::string normalise(std::string_view path) {
    std::string normal = "/";
    for (const std::string_view name : split(replace_all(path, "\\", "/"), "/")) {
        if (name == "..") {
            if (normal.size() > 1) normal.resize(normal.rfind('/', normal.size() - 2) + 1);
        } else if (!name.empty() && name != ".") {
            normal += ascii_lower(name) + '/';
        }
    }
    return normal;
}

/// Compared without case, which may only make more places sensitive.
bool lies_in(const Path& path, const Path& folder) {
    if (folder.empty()) return false;
    const std::string inner = normalise(platform::path_to_utf8(path));
    return inner.starts_with(normalise(platform::path_to_utf8(folder)));
}

Path real_or_same(const Path& path) {
    std::error_code error;
    const Path absolute = std::filesystem::absolute(path, error);
    return canonical_or_same(error ? path : absolute);
}

/// A dot-file or dot-folder in the home folder, or anything inside one.
bool is_home_dot_entry(const Path& path, const Path& home) {
    if (home.empty() || !lies_in(path, home)) return false;
    const std::string rest =
        normalise(platform::path_to_utf8(path)).substr(normalise(platform::path_to_utf8(home)).size());
    return rest.starts_with('.');
}

}  // namespace

LocalPlaces find_local_places(const Path& data_dir, std::string_view download_dir) {
    LocalPlaces places;
    places.home = real_or_same(platform::known_folder(platform::KnownFolder::home).value_or(Path()));
    if (!is_blank(download_dir)) places.downloads.push_back(real_or_same(platform::path_from_utf8(trim(download_dir))));
    if (const auto downloads = platform::known_folder(platform::KnownFolder::downloads)) {
        places.downloads.push_back(real_or_same(*downloads));
    }
    places.data_dir = real_or_same(data_dir);
    if (const auto program = platform::executable_path())
        places.sensitive.push_back(real_or_same(program->parent_path()));
    // Where the session looks for what starts at login and for its services: the user's configuration and data, and
    // the lists of folders that the desktop reads the same things from.
    for (const std::string_view name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "APPDATA"}) {
        if (const auto folder = platform::environment_variable(name); folder && !is_blank(*folder)) {
            places.sensitive.push_back(real_or_same(platform::path_from_utf8(*folder)));
        }
    }
    for (const std::string_view name : {"XDG_CONFIG_DIRS", "XDG_DATA_DIRS"}) {
        for (const std::string_view folder : split(platform::environment_variable(name).value_or(""), ":")) {
            if (!is_blank(folder)) places.sensitive.push_back(real_or_same(platform::path_from_utf8(trim(folder))));
        }
    }
    // A relative entry is the folder that a shell happens to be in, so it names this one.
    for (const Path& folder : platform::program_search_path()) places.sensitive.push_back(real_or_same(folder));
    return places;
}

std::vector<std::string> find_own_places(const Path& data_dir) {
    std::vector<Path> places{data_dir, real_or_same(data_dir)};
    if (const auto entries = platform::list_folder(data_dir)) {
        for (const auto& entry : *entries) places.push_back(places[1] / entry.path.filename());
    }
    if (const auto program = platform::executable_path()) {
        places.push_back(real_or_same(*program));
        for (const std::string_view name : own_program_names) {
            places.push_back(real_or_same(program->parent_path()) / platform::path_from_utf8(name));
        }
    }
    std::vector<std::string> texts;
    for (const Path& place : places) {
        std::string text = platform::path_to_utf8(place);
        if (!text.empty() && std::ranges::find(texts, text) == texts.end()) texts.push_back(std::move(text));
    }
    return texts;
}

LocalWrite rate_local_write(const Path& written, const LocalPlaces& places) {
    // A file is put in place by a rename, which replaces a link; the folders on the way are followed.
    std::error_code error;
    const Path folder =
        std::filesystem::weakly_canonical(std::filesystem::absolute(written.parent_path(), error), error);
    const Path path = error ? written : folder / written.filename();
    const auto in = [&](const Path& folder) { return lies_in(path, folder); };
    if (is_sensitive_local_path(platform::path_to_utf8(path)) || is_home_dot_entry(path, places.home) ||
        std::ranges::any_of(places.sensitive, in)) {
        return LocalWrite::sensitive;
    }
    const bool in_downloads = std::ranges::any_of(places.downloads, [&](const Path& folder) {
        return platform::is_within(path, folder) && !platform::is_within(places.data_dir, folder);
    });
    if (in(places.data_dir) && !in_downloads) return LocalWrite::sensitive;
    return in_downloads ? LocalWrite::downloads : LocalWrite::elsewhere;
}

bool is_sensitive_local_path(std::string_view path) {
    path = trim(path);
    if (path.empty()) return false;
    const std::string normal = normalise(path);
    return std::ranges::any_of(known_pieces, [&](std::string_view piece) { return normal.contains(piece); });
}

/// A private key or a key store in binary form: a sequence whose first member is a small version number, as in a
/// bare, RSA, EC or PKCS #12 key. Certificates, requests and signatures begin with another sequence or a name.
bool is_binary_key(std::string_view start) {
    if (start.size() < 8 || start[0] != '\x30') return false;
    const auto length = static_cast<unsigned char>(start[1]);
    const size_t length_bytes = length & 0x80 ? length & 0x7f : 0;
    if (length == 0x80 || length_bytes > 4) return false;
    const std::string_view member = start.substr(2 + length_bytes);
    using namespace std::string_view_literals;
    return member.starts_with("\x02\x01\x00"sv) || member.starts_with("\x02\x01\x03"sv) ||
           member.starts_with("\x02\x01\x01\x04"sv);
}

bool holds_secret(std::string_view head) {
    const std::string_view start = head.substr(0, head_bytes);
    return holds_secret_text(head) || is_binary_key(start) || has_secret_column(start) ||
           std::ranges::any_of(store_marks, [&](std::string_view mark) { return start.contains(mark); });
}

bool is_credential_place(const Path& path, const Path& home) {
    const std::string text = platform::path_to_utf8(path);
    const std::string name = ascii_lower(platform::path_to_utf8(path.filename()));
    if (is_sensitive_local_path(text) || std::ranges::find(secret_names, name) != std::end(secret_names) ||
        std::ranges::any_of(secret_endings, [&](std::string_view ending) { return name.ends_with(ending); }) ||
        std::ranges::any_of(secret_starts, [&](std::string_view start) { return name.starts_with(start); }) ||
        is_history_name(name)) {
        return true;
    }
    if (name.starts_with('.') && std::ranges::find(plain_dot_names, name) == std::end(plain_dot_names)) return true;
    // The system's views of processes and devices show what programs hold, this one's environment too.
    for (const char* view : {"/proc", "/sys", "/dev"}) {
        if (platform::is_within(path, view)) return true;
    }
    // Whatever lies in a dot-folder of the home belongs to a program's settings, its tokens too. Deeper in the home,
    // as in a project's `.git`, the names and the content tell.
    if (home.empty() || !lies_in(path, home)) return false;
    const std::string rest = normalise(text).substr(normalise(platform::path_to_utf8(home)).size());
    const auto names = split(trim_end(rest, "/"), "/");
    return names.size() > 1 && names.front().starts_with('.') &&
           std::ranges::find(plain_dot_folders, names.front()) == std::end(plain_dot_folders);
}

bool is_secret_file(const Path& path) {
    const Path home = real_or_same(platform::known_folder(platform::KnownFolder::home).value_or(Path()));
    if (is_credential_place(path, home)) return true;
    // Programs keep their settings and tokens there when these are moved out of the home's dot-folders.
    for (const std::string_view name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "APPDATA"}) {
        const auto folder = platform::environment_variable(name);
        if (folder && !is_blank(*folder) && lies_in(path, real_or_same(platform::path_from_utf8(trim(*folder))))) {
            return true;
        }
    }
    // What cannot be read, or reads as more than a file's content, as a device or a pipe does, cannot be told
    // harmless.
    const auto status = platform::file_status(path);
    if (!status || !status->is_file()) return true;
    auto file = platform::File::open(path, platform::OpenMode::read);
    if (!file) return true;
    const auto measured = file->size();
    if (!measured) return true;
    const uint64_t size = *measured;
    // The whole of a small file, in pieces that overlap by a header's line; the start and the end of a large one.
    std::vector<std::pair<uint64_t, uint64_t>> stretches{{0, std::min(size, whole_file_bytes)}};
    if (size > whole_file_bytes) {
        stretches = {{0, piece_bytes}, {size - piece_bytes, size}};
    }
    std::string piece(piece_bytes + overlap_bytes, '\0');
    for (const auto& [from, to] : stretches) {
        size_t kept = 0;
        for (uint64_t offset = from; offset < to;) {
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(to - offset, piece_bytes));
            const auto read = file->read_at(offset, std::span(piece).subspan(kept, wanted));
            if (!read) return true;
            const std::string_view seen = std::string_view(piece).substr(0, kept + *read);
            if (offset == 0 ? holds_secret(seen) : holds_secret_text(seen)) return true;
            if (*read == 0) break;
            offset += *read;
            kept = std::min(seen.size(), overlap_bytes);
            std::ranges::copy(seen.substr(seen.size() - kept), piece.begin());
        }
    }
    return false;
}

}  // namespace tessaron::mcp
