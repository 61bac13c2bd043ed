#include "mcp/local_places.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/paths.h"
#include "base/product.h"
#include "base/text.h"
#include "base/utf8.h"
#include "crypto/vault_key.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/path.h"
#include "platform/process.h"
#include "safety/own_places.h"
#include "safety/redact.h"
#include "safety/secret_stores.h"
#include "storage/file_names.h"

namespace tessaron::mcp {
namespace {

/// A file up to this size is read whole to tell what it holds, in pieces; a larger one cannot be told harmless, but for
/// a picture, a sound, a film or a font, of which the start and the end are read. A store's mark counts only in the
/// first piece.
constexpr uint64_t most_read_bytes = 64 << 20;
constexpr uint64_t whole_media_bytes = 4 << 20;
constexpr size_t piece_bytes = 1 << 20;
constexpr size_t head_bytes = 64 << 10;
/// Enough of the end of one piece, kept before the next, for a mark or a key's header line to lie across the two.
constexpr size_t overlap_bytes = 256;

// Lower case, a slash before and after every name.
// Credentials and a system's settings, wherever they lie: a copy of a home or of a system's folders holds them too.
constexpr std::string_view credential_pieces[] = {"/.ssh/",       "/authorized_keys/", "/.gnupg/", "/.aws/",
                                                  "/.kube/",      "/.docker/",         "/.azure/", "/.password-store/",
                                                  "/.vault.key/", "/keyrings/",        "/etc/",    "/var/spool/cron/"};
// What starts at login or boot, wherever it lies.
constexpr std::string_view start_up_pieces[] = {"/start menu/programs/startup/",
                                                "/windows/system32/",
                                                "/windows/syswow64/",
                                                "/launchagents/",
                                                "/launchdaemons/",
                                                "/.bashrc/",
                                                "/.zshrc/",
                                                "/.profile/",
                                                "/.bash_profile/",
                                                "/.bash_login/",
                                                "/.bash_logout/"};
// The system's folders of programs, from the root only: a project's `bin` is the project's, and the folders on the
// search path are found as they are (`LocalPlaces::sensitive`).
constexpr std::string_view program_folders[] = {"/bin/",         "/sbin/",           "/usr/bin/",
                                                "/usr/sbin/",    "/usr/local/bin/",  "/usr/local/sbin/",
                                                "/lib/systemd/", "/usr/lib/systemd/"};

/// The names of the data folder and of what it holds that no other program gives its files.
constexpr std::string_view own_names_anywhere[] = {
    product::identifier, product::former_identifier, vault_key_file, owner_lock_file, runtime_file, audit_log_file,
    account_file};

/// The programs that are installed together, beside one another.
constexpr std::string_view own_program_names[] = {"tessaron", "tessaron-mcp", "tessaron-headless"};

// What such a file holds, wherever in it: a key may follow any amount of other text.
constexpr std::string_view secret_marks[] = {"PuTTY-User-Key-File-",  "openssh-key-v1",   "SSH PRIVATE KEY FILE FORMAT",
                                             "aws_secret_access_key", "client-key-data:", "# Netscape HTTP Cookie File",
                                             "# HTTP Cookie File"};
// What the binary stores start with. So short a mark would turn up by chance in a large file, so only its start counts.
constexpr std::string_view store_marks[] = {"\x03\xd9\xa2\x9a", "\xfe\xed\xfe\xed", "\xce\xce\xce\xce"};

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

bool holds_secret_text(std::string_view text, bool narrowed = false) {
    if (holds_secret_form(text) || has_login_line(text)) return true;
    for (size_t begin = text.find("-----BEGIN "); begin != std::string_view::npos;
         begin = text.find("-----BEGIN ", begin + 1)) {
        const std::string_view label = text.substr(begin, 80);
        const std::string_view line = label.substr(0, label.find('\n'));
        // A header alone in a string, as a form's placeholder shows it, holds no key.
        const size_t end = line.find("-----", 11);
        const bool placeholder =
            end != std::string_view::npos && end + 5 < line.size() && std::string_view("\"'`").contains(line[end + 5]);
        if (line.contains("PRIVATE KEY") && !placeholder) return true;
    }
    if (std::ranges::any_of(secret_marks, [&](std::string_view mark) { return text.contains(mark); })) return true;
    // The forms know a key or a file of passwords in base64 or hex as that key; text in UTF-16 or UTF-32 holds its
    // ASCII between the zero bytes, and so may the marks.
    if (!narrowed && text.contains('\0')) {
        std::string narrow(text);
        std::erase(narrow, '\0');
        return holds_secret_text(narrow, true);
    }
    return false;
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

/// Whether a path lies where credentials are kept: what it is read for. The folders of programs and of what starts at
/// login hold code, which is judged by what it holds.
bool lies_with_credentials(std::string_view path) {
    const std::string normal = normalise(trim(path));
    return std::ranges::any_of(credential_pieces, [&](std::string_view piece) { return normal.contains(piece); });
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

std::vector<std::string> find_own_places_elsewhere(const Path& data_dir) {
    const Path home = real_or_same(platform::known_folder(platform::KnownFolder::home).value_or(Path()));
    std::vector<std::string> texts;
    const auto add = [&](std::string text) {
        if (!text.empty() && std::ranges::find(texts, text) == texts.end()) texts.push_back(std::move(text));
    };
    for (const Path& folder : {data_dir, real_or_same(data_dir)}) {
        add(platform::path_to_utf8(folder));
        // A home folder shared with another server holds the folder at the same place under that server's home.
        if (!home.empty() && platform::is_within(folder, home) && folder != home) {
            add("~/" + platform::path_to_utf8(folder.lexically_relative(home)));
        }
        const std::string name = platform::path_to_utf8(folder.filename());
        if (name.find_first_of(".-_") != std::string::npos) add("*/" + ascii_lower(name));
    }
    for (const std::string_view name : own_names_anywhere) add("*/" + std::string(name));
    return texts;
}

std::vector<std::string> find_own_places_shown_at(const Path& data_dir, std::string_view shown_at) {
    std::vector<std::string> texts = find_own_places_elsewhere(data_dir);
    const auto add = [&](std::string text) {
        if (std::ranges::find(texts, text) == texts.end()) texts.push_back(std::move(text));
    };
    std::vector<std::string> here = find_own_places(data_dir);
    const std::string folder = platform::path_to_utf8(data_dir);
    const std::string real = platform::path_to_utf8(real_or_same(data_dir));
    if (shown_at == folder || shown_at == real) {
        for (std::string& place : here) add(std::move(place));
        return texts;
    }
    add(std::string(shown_at));
    if (const auto entries = platform::list_folder(data_dir)) {
        for (const auto& entry : *entries) {
            add(std::string(shown_at) + '/' + platform::path_to_utf8(entry.path.filename()));
        }
    }
    return texts;
}

namespace {

/// A file or folder of the program's own, by what it is.
struct OwnFile {
    platform::FileStatus status;
    /// For a folder above the data folder, the way down to it; empty for the folder itself, what it holds and the
    /// programs.
    Path below;
};

std::vector<OwnFile> own_files(const Path& data_dir) {
    constexpr size_t most_entries = 4096;
    std::vector<OwnFile> files;
    const auto add = [&](const Path& path, Path below = {}) {
        if (const auto status = platform::file_status(path); status && status->node != 0) {
            files.push_back({*status, std::move(below)});
        }
    };
    const Path real = real_or_same(data_dir);
    add(real);
    // What the folder holds, and what its folders hold, as the keys' folder does.
    if (const auto entries = platform::list_folder(real)) {
        for (const auto& entry : *entries) {
            if (files.size() >= most_entries) break;
            add(entry.path);
            if (!entry.status.is_directory()) continue;
            for (const auto& deeper :
                 platform::list_folder(entry.path).value_or(std::vector<platform::FolderEntry>())) {
                if (files.size() < most_entries) add(deeper.path);
            }
        }
    }
    if (const auto program = platform::executable_path()) {
        add(*program);
        for (const std::string_view name : own_program_names) {
            add(real_or_same(program->parent_path()) / platform::path_from_utf8(name));
        }
    }
    for (Path above = real.parent_path(); !above.empty(); above = above.parent_path()) {
        add(above, real.lexically_relative(above));
        if (above == above.root_path()) break;
    }
    return files;
}

const OwnFile* find_own_file(const std::vector<OwnFile>& files, const platform::FileStatus& status) {
    const auto found = std::ranges::find_if(files, [&](const OwnFile& own) { return own.status.is_same_file(status); });
    return found == files.end() ? nullptr : &*found;
}

/// The path up to its first name that a shell would expand: what is known of the file it names.
Path fixed_part(std::string_view text) {
    Path fixed;
    for (const Path& name : platform::path_from_utf8(text).lexically_normal()) {
        if (platform::path_to_utf8(name).find_first_of("*?[{$`") != std::string::npos) break;
        fixed /= name;
    }
    return fixed;
}

/// What a path whose names hold patterns may be on this machine: each such name matched against what the folders on the
/// way hold, every other name taken as it is. None when that is more than `budget` allows to look at; it is spent.
std::optional<std::vector<Path>> expansions_of(std::string_view text, size_t& budget) {
    std::vector<Path> paths{platform::path_from_utf8("/")};
    for (const std::string_view name : split(text, "/")) {
        if (name.empty() || name == ".") continue;
        std::vector<Path> next;
        if (name.find_first_of("*?[{$`") == std::string_view::npos) {
            for (const Path& path : paths) next.push_back(path / platform::path_from_utf8(name));
        } else {
            for (const Path& folder : paths) {
                const auto entries = platform::list_folder(folder);
                if (!entries) continue;
                if (entries->size() > budget) return std::nullopt;
                budget -= entries->size();
                for (const auto& entry : *entries) {
                    if (may_expand_to(name, platform::path_to_utf8(entry.path.filename()))) next.push_back(entry.path);
                }
            }
        }
        if (next.size() > budget) return std::nullopt;
        budget -= next.size();
        paths = std::move(next);
        if (paths.empty()) break;
    }
    return paths;
}

}  // namespace

bool is_own_file(const platform::FileStatus& status, const Path& data_dir) {
    return find_own_file(own_files(data_dir), status) != nullptr;
}

std::vector<std::string> find_own_places_through(std::span<const std::string> paths, const Path& data_dir) {
    constexpr size_t most_paths = 1024;
    constexpr int most_names = 64;
    // How many names a call's patterns may make the judge look at; past them a pattern names all it could.
    size_t budget = 1 << 16;
    std::vector<std::string> places;
    if (paths.empty()) return places;
    const std::vector<OwnFile> own = own_files(data_dir);
    const std::vector<std::string> inside = find_own_places(data_dir);
    const auto add = [&](const Path& place) {
        std::string text = platform::path_to_utf8(place);
        if (std::ranges::find(places, text) == places.end()) places.push_back(std::move(text));
    };
    // The file itself, or its nearest folder that exists, then each folder above it.
    const auto judge = [&](Path path) {
        const Path fixed = path;
        for (int names = 0; names < most_names && !path.empty(); ++names) {
            const auto status = platform::file_status(path);
            if (const OwnFile* found = status ? find_own_file(own, *status) : nullptr) {
                // A folder above the data folder counts where the path itself is that folder: the data folder lies
                // beneath it along `below`, and what it holds beneath that.
                if (found->below.empty()) {
                    add(path);
                } else if (path == fixed) {
                    const Path shown = path / found->below;
                    add(shown);
                    for (const std::string& place : inside) {
                        const Path own_place = platform::path_from_utf8(place);
                        if (own_place.parent_path() == real_or_same(data_dir)) add(shown / own_place.filename());
                    }
                }
                return;
            }
            if (path == path.root_path()) return;
            path = path.parent_path();
        }
    };
    for (const std::string& text : paths.first(std::min(paths.size(), most_paths))) {
        const Path path = fixed_part(text);
        if (!path.is_absolute()) continue;
        judge(path);
        // A pattern may lead there by a road that its fixed part does not show, as `/proc/*/root/...` or
        // `/proc/*/fd/*` of the program's own process do: what it matches here is judged as well, and a pattern that
        // matches more than can be looked at names the folder it starts from.
        if (text.find_first_of("*?[{$`") == std::string::npos) continue;
        if (const auto expanded = expansions_of(text, budget)) {
            std::ranges::for_each(*expanded, judge);
        } else {
            add(path);
        }
    }
    return places;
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
    const auto holds = [&](std::string_view piece) { return normal.contains(piece); };
    return std::ranges::any_of(credential_pieces, holds) || std::ranges::any_of(start_up_pieces, holds) ||
           std::ranges::any_of(program_folders, [&](std::string_view folder) { return normal.starts_with(folder); });
}

namespace {

/// What a file's first bytes say it is. `media` and `container` are told by the marks that their formats begin with.
enum class ContentForm { plain, media, container };

struct FormMark {
    size_t offset;
    std::string_view bytes;
    ContentForm form;
};

using namespace std::string_view_literals;
// Pictures, sounds, films and fonts go as any file does. Archives, compressed files, databases, office documents and
// disk images hold other files or text that is not read here; an encrypted file hides it.
constexpr FormMark form_marks[] = {
    {0, "\x89PNG\r\n\x1a\n"sv, ContentForm::media},
    {0, "\xff\xd8\xff"sv, ContentForm::media},
    {0, "GIF87a"sv, ContentForm::media},
    {0, "GIF89a"sv, ContentForm::media},
    {8, "WEBP"sv, ContentForm::media},
    {8, "WAVE"sv, ContentForm::media},
    {8, "AVI "sv, ContentForm::media},
    {0, "\x00\x00\x01\x00"sv, ContentForm::media},
    {0, "II*\x00"sv, ContentForm::media},
    {0, "MM\x00*"sv, ContentForm::media},
    {4, "ftyp"sv, ContentForm::media},
    {0, "\x1a\x45\xdf\xa3"sv, ContentForm::media},
    {0, "OggS"sv, ContentForm::media},
    {0, "fLaC"sv, ContentForm::media},
    {0, "ID3"sv, ContentForm::media},
    {0, "\xff\xfb"sv, ContentForm::media},
    {0, "\xff\xf3"sv, ContentForm::media},
    {0, "\xff\xf2"sv, ContentForm::media},
    {0, "wOFF"sv, ContentForm::media},
    {0, "wOF2"sv, ContentForm::media},
    {0, "OTTO"sv, ContentForm::media},
    {0, "\x00\x01\x00\x00\x00"sv, ContentForm::media},
    {0, "ttcf"sv, ContentForm::media},
    {0, "\x1f\x8b\x08\x00"sv, ContentForm::container},
    {0, "\x1f\x8b\x08\x08"sv, ContentForm::container},
    {0, "\x1f\x8b"sv, ContentForm::container},
    {0, "\x1f\x9d"sv, ContentForm::container},
    {0, "\x78\x01"sv, ContentForm::container},
    {0, "\x78\x5e"sv, ContentForm::container},
    {0, "\x78\x9c"sv, ContentForm::container},
    {0, "\x78\xda"sv, ContentForm::container},
    {0, "Salted__"sv, ContentForm::container},
    {0, "BZh"sv, ContentForm::container},
    {0,
     "\xfd"
     "7zXZ\x00"sv,
     ContentForm::container},
    {0, "\x28\xb5\x2f\xfd"sv, ContentForm::container},
    {0, "\x04\x22\x4d\x18"sv, ContentForm::container},
    {0, "\x5d\x00\x00"sv, ContentForm::container},
    {0, "LZIP"sv, ContentForm::container},
    {0, "7z\xbc\xaf\x27\x1c"sv, ContentForm::container},
    {0, "Rar!\x1a\x07"sv, ContentForm::container},
    {0, "PK\x03\x04"sv, ContentForm::container},
    {0, "PK\x05\x06"sv, ContentForm::container},
    {0, "PK\x07\x08"sv, ContentForm::container},
    {257, "ustar"sv, ContentForm::container},
    {0, "070701"sv, ContentForm::container},
    {0, "070707"sv, ContentForm::container},
    {0, "\xc7\x71"sv, ContentForm::container},
    {0, "!<arch>\n"sv, ContentForm::container},
    {0, "SQLite format 3\x00"sv, ContentForm::container},
    {0, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"sv, ContentForm::container},
    {0, "%PDF-"sv, ContentForm::container},
    {0, "mozLz40\x00"sv, ContentForm::container},
    {0, "\x37\x7f\x06\x82"sv, ContentForm::container},
    {0, "\x37\x7f\x06\x83"sv, ContentForm::container},
    {0, "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7"sv, ContentForm::container},
    {0, "sNaPpY"sv, ContentForm::container},
    {0, "MSCF"sv, ContentForm::container},
    {0, "hsqs"sv, ContentForm::container},
    {0, "xar!"sv, ContentForm::container},
    {0, "\xed\xab\xee\xdb"sv, ContentForm::container},
    {0x8001, "CD001"sv, ContentForm::container},
    {0, "-----BEGIN PGP MESSAGE-----"sv, ContentForm::container},
    {0, "\x85\x01"sv, ContentForm::container},
    {0, "\x85\x02"sv, ContentForm::container},
    {0, "age-encryption.org/"sv, ContentForm::container},
};

constexpr std::string_view media_endings[] = {
    ".png", ".jpg", ".jpeg", ".gif", ".webp", ".ico",   ".tif", ".tiff", ".avif", ".heic", ".heif", ".mp4",
    ".m4v", ".m4a", ".mov",  ".mkv", ".webm", ".ogg",   ".oga", ".ogv",  ".opus", ".flac", ".mp3",  ".wav",
    ".avi", ".3gp", ".ttf",  ".otf", ".woff", ".woff2", ".ttc", ".cur",  ".aac",  ".eot",  ".bmp",  ".jxl"};
// Compressed forms with no mark of their own, known by their names alone.
constexpr std::string_view container_endings[] = {".br", ".deflate", ".z", ".lz4", ".zst", ".sz", ".snappy", ".lzo"};

ContentForm content_form(std::string_view start) {
    for (const FormMark& mark : form_marks) {
        if (start.size() >= mark.offset && start.substr(mark.offset).starts_with(mark.bytes)) return mark.form;
    }
    return ContentForm::plain;
}

/// The stretches of a file that are read: the whole of it, or the start and the end of a large picture or film.
/// Nothing when it is too large to be read and no such file.
std::optional<std::vector<std::pair<uint64_t, uint64_t>>> stretches_to_read(uint64_t size, ContentForm form) {
    if (form == ContentForm::media && size > whole_media_bytes) {
        return std::vector<std::pair<uint64_t, uint64_t>>{{0, piece_bytes}, {size - piece_bytes, size}};
    }
    if (size > most_read_bytes) return std::nullopt;
    return std::vector<std::pair<uint64_t, uint64_t>>{{0, size}};
}

/// Programs, whose bytes are read for what they hold but are no container.
constexpr std::string_view program_marks[] = {
    "\x7f"
    "ELF"sv,
    "MZ"sv,
    "\0asm"sv,
    "\xca\xfe\xba\xbe"sv,
    "\xcf\xfa\xed\xfe"sv,
    "\xce\xfa\xed\xfe"sv};

/// Whether bytes with no mark of their own read as compressed or encrypted ones do: no text in any encoding, and
/// nearly as many bits to a byte as random bytes of their length have. A stream of deflate or brotli, or a cipher's
/// output, carries no mark to be told by.
bool reads_as_packed(std::string_view start) {
    constexpr size_t fewest_bytes = 64;
    if (start.size() < fewest_bytes ||
        std::ranges::any_of(program_marks, [&](std::string_view mark) { return start.starts_with(mark); })) {
        return false;
    }
    // The start may cut a character of text in two.
    for (size_t cut = 0; cut < 4; ++cut) {
        if (is_utf8(start.substr(0, start.size() - cut))) return false;
    }
    std::array<size_t, 256> counts{};
    for (const char c : start) ++counts[static_cast<unsigned char>(c)];
    double bits = 0;
    for (const size_t count : counts) {
        if (count == 0) continue;
        const double share = static_cast<double>(count) / static_cast<double>(start.size());
        bits -= share * std::log2(share);
    }
    return bits > std::min(8.0, std::log2(static_cast<double>(start.size()))) - 1.0;
}

/// Whether a picture ends where its own format says it does, for the formats that say: bytes after that end are
/// another file, which a viewer skips.
bool ends_as_media(std::string_view start, std::string_view end, uint64_t size) {
    const std::string_view padded = trim_end(end, "\0"sv);
    if (start.starts_with("\x89PNG\r\n\x1a\n"sv)) return end.ends_with("IEND\xae\x42\x60\x82"sv);
    if (start.starts_with("\xff\xd8\xff"sv)) return padded.ends_with("\xff\xd9"sv);
    if (start.starts_with("GIF8"sv)) return padded.ends_with(';');
    if (start.starts_with("RIFF"sv) && start.size() >= 8) {
        uint64_t length = 0;
        for (size_t at = 0; at < 4; ++at) length |= uint64_t{static_cast<unsigned char>(start[4 + at])} << (8 * at);
        return size == length + 8 || size == length + 9;
    }
    return true;
}

}  // namespace

bool holds_secret(std::string_view bytes) {
    const std::string_view start = bytes.substr(0, head_bytes);
    if (content_form(start) == ContentForm::container) return true;
    return holds_secret_text(bytes) || is_binary_private_key(start) || has_secret_column(start) ||
           std::ranges::any_of(store_marks, [&](std::string_view mark) { return start.contains(mark); });
}

bool is_credential_place(const Path& path) {
    const std::string text = platform::path_to_utf8(path);
    if (lies_with_credentials(text) || is_secret_store_path(text)) return true;
    // The system's views of processes and devices show what programs hold, this one's environment too.
    return std::ranges::any_of(std::array{"/proc", "/sys", "/dev"},
                               [&](const char* view) { return platform::is_within(path, view); });
}

bool is_credential_path(std::string_view path, std::string_view /*home*/) {
    // A store counts wherever it lies, so the account's home changes nothing.
    return is_credential_place(platform::path_from_utf8(path));
}

namespace {

/// A store by its place, or a file in the folders where programs keep their settings and tokens when these are moved
/// out of the home's dot-folders.
bool is_secret_place(const Path& path) {
    if (is_credential_place(path)) return true;
    for (const std::string_view name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "APPDATA"}) {
        const auto folder = platform::environment_variable(name);
        if (folder && !is_blank(*folder) && lies_in(path, real_or_same(platform::path_from_utf8(trim(*folder))))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_secret_file(const Path& path) {
    if (is_secret_place(path)) return true;
    auto file = platform::File::open(path, platform::OpenMode::read);
    return !file || holds_secret_content(*file);
}

bool holds_secret_content(const platform::File& file) {
    // What cannot be read, or reads as more than a file's content, as a device or a pipe does, cannot be told
    // harmless.
    const auto status = file.status();
    if (!status || !status->is_file()) return true;
    const std::string name = ascii_lower(platform::path_to_utf8(file.path().filename()));
    if (std::ranges::any_of(container_endings, [&](std::string_view ending) { return name.ends_with(ending); }))
        return true;
    const uint64_t size = status->size;
    std::string piece(piece_bytes + overlap_bytes, '\0');
    const auto head = file.read_at(0, std::span(piece).subspan(0, head_bytes));
    if (!head) return true;
    const std::string start(std::string_view(piece).substr(0, std::min<size_t>(*head, 16)));
    // A large file is read at its start and end only when both its name and its first bytes say it is a picture, a
    // sound, a film or a font: a log that merely starts with such a mark is read whole.
    ContentForm form = content_form(std::string_view(piece).substr(0, *head));
    const bool starts_as_media = form == ContentForm::media;
    const bool named_media =
        std::ranges::any_of(media_endings, [&](std::string_view ending) { return name.ends_with(ending); });
    if (form == ContentForm::media && !named_media) form = ContentForm::plain;
    // What has no mark and reads as packed bytes is read through by nothing here, but for a picture, a sound or a font
    // by its name.
    if (form == ContentForm::plain && !named_media && reads_as_packed(std::string_view(piece).substr(0, *head)))
        return true;
    const auto stretches = stretches_to_read(size, form);
    if (!stretches) return true;
    // In pieces that overlap by a header's line.
    for (const auto& [from, to] : *stretches) {
        size_t kept = 0;
        for (uint64_t offset = from; offset < to;) {
            const size_t wanted = static_cast<size_t>(std::min<uint64_t>(to - offset, piece_bytes));
            const auto read = file.read_at(offset, std::span(piece).subspan(kept, wanted));
            if (!read) return true;
            const std::string_view seen = std::string_view(piece).substr(0, kept + *read);
            if (offset == 0 ? holds_secret(seen) : holds_secret_text(seen)) return true;
            if (*read == 0) break;
            offset += *read;
            kept = std::min(seen.size(), overlap_bytes);
            std::ranges::copy(seen.substr(seen.size() - kept), piece.begin());
        }
    }
    // A picture or a film with an archive after it, whose directory ends the file but for a comment of up to 64 KiB,
    // or with anything after the picture's own end.
    if (size > 0) {
        constexpr uint64_t directory_end_bytes = 22 + 0xffff;
        const uint64_t tail = std::min<uint64_t>(size, directory_end_bytes);
        const auto read = file.read_at(size - tail, std::span(piece).subspan(0, tail));
        if (!read || std::string_view(piece).substr(0, *read).contains("PK\x05\x06"sv)) return true;
        if (starts_as_media && !ends_as_media(start, std::string_view(piece).substr(0, *read), size)) return true;
    }
    // A file that grew while it was read holds more than was judged.
    const auto after = file.status();
    return !after || after->size != size || after->modified_ns != status->modified_ns;
}

Result<void> check_upload_source(const platform::File& opened, const Path& planned, const Path& data_dir) {
    const auto refused = [&](std::string_view why) -> Result<void> {
        return fail("'{}' was not sent: {}", display_path(planned), why);
    };
    std::error_code error;
    const Path real = std::filesystem::canonical(std::filesystem::absolute(planned, error), error);
    const auto status = opened.status();
    if (error || !status) return refused("it changed as the upload started");
    const auto there = platform::file_status(real);
    if (!there || status->device != there->device || status->node != there->node)
        return refused("it changed as the upload started");
    if (platform::is_within(real, canonical_or_same(data_dir)) || is_secret_place(real) || is_secret_place(planned)) {
        return refused("it is, or leads to, a file that holds credentials");
    }
    if (holds_secret_content(opened)) return refused("it holds a secret, or content that cannot be read through");
    return ok();
}

}  // namespace tessaron::mcp
