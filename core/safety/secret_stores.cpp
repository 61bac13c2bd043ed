#include "safety/secret_stores.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"

namespace tessaron {
namespace {

// Names of files that hold keys, tokens, passwords or sessions, in lower case. A browser's, a mail client's and a
// messenger's stores keep the names their programs give them wherever the profile was copied or sandboxed to.
constexpr std::string_view store_names[] = {
    // Keys and logins of shells and network clients.
    "id_rsa", "id_dsa", "id_ecdsa", "id_ed25519", "id_ecdsa_sk", "id_ed25519_sk", "identity", "_netrc", "credentials",
    "secring.gpg", "pubring.kbx", "trustdb.gpg", "rclone.conf", "application_default_credentials.json",
    "credentials.json", "credentials.toml", "credentials.tfrc.json", "access_tokens.db", "credentials.db",
    "legacy_credentials", "shadow", "gshadow", "master.passwd", "keys.txt", "secrets.yml", "secrets.yaml",
    "secrets.json", "secrets.toml", "token", "token.json", "accesstokens.json", "cookies.txt", "wallet.dat",
    // Browsers and mail clients of both families.
    "key3.db", "key4.db", "logins.json", "logins-backup.json", "signons.sqlite", "cookies.sqlite", "cert9.db",
    "cert8.db", "sessionstore.jsonlz4", "recovery.jsonlz4", "login data", "login data for account", "web data",
    "cookies", "extension cookies", "local state", "trust tokens"};
// Name endings of keys, key stores and the files of password managers.
constexpr std::string_view store_endings[] = {
    ".ppk",      ".key",         ".p12",           ".pfx",    ".jks",     ".keystore", ".kdbx",   ".kdb",
    ".env",      ".tfvars",      ".ovpn",          ".keytab", ".psafe3",  ".opvault",  ".1pux",   ".1pif",
    ".keychain", ".keychain-db", ".agilekeychain", ".bwdb",   ".kwallet", ".gpg-key",  ".age-key"};
// Names that tickets, caches and copies of credentials start with.
constexpr std::string_view store_starts[] = {"krb5cc_", "credentials.", "secrets.", ".env.",
                                             "id_rsa",  "id_ed25519",   "id_ecdsa", "id_dsa"};
// Folders whose whole content is a store, wherever they lie, in lower case with a slash before and after.
constexpr std::string_view store_folders[] = {
    "/authorized_keys/", "/keyrings/", "/git-crypt/", "/user data/", "/tdata/", "/private-keys-v1.d/",
    "/google-chrome/", "/chromium/", "/bravesoftware/", "/microsoft-edge/", "/vivaldi/", "/mozilla/", "/firefox/",
    "/thunderbird/", "/signal/", "/telegram desktop/", "/keepassxc/", "/bitwarden/", "/1password/", "/keychains/",
    // What a home on Windows or on a Mac keeps where others keep dot-folders, and the stores of the programs built
    // on a browser, whose sessions and tokens lie there.
    "/appdata/", "/application support/", "/library/cookies/", "/microsoft/credentials/", "/microsoft/protect/",
    "/microsoft/vault/", "/local storage/", "/session storage/", "/indexeddb/"};
// Dot-files that keep no secret and that ordinary folders hold, as a site or a project does. Their content is still
// read.
constexpr std::string_view plain_dot_names[] = {
    ".gitignore",    ".gitattributes",  ".gitkeep",       ".keep",          ".editorconfig",     ".htaccess",
    ".nojekyll",     ".ds_store",       ".prettierrc",    ".eslintrc",      ".eslintignore",     ".dockerignore",
    ".nvmrc",        ".browserslistrc", ".clang-format",  ".clang-tidy",    ".prettierignore",   ".npmignore",
    ".gitmodules",   ".mailmap",        ".gitlab-ci.yml", ".travis.yml",    ".babelrc",          ".stylelintrc",
    ".node-version", ".python-version", ".ruby-version",  ".tool-versions", ".flake8",           ".pylintrc",
    ".rubocop.yml",  ".golangci.yml",   ".swcrc",         ".yamllint",      ".markdownlint.json"};
// Dot-folders that sites and projects publish: their well-known files, and the scripts of their builds and checks.
constexpr std::string_view plain_dot_folders[] = {".well-known", ".github", ".gitlab", ".circleci", ".ci", ".husky"};

/// A shell's, a client's or an editor's history: what was typed, passwords on command lines too.
bool is_history_name(std::string_view name) {
    const std::string_view bare = trim_start(name, ".");
    return bare == "history" || bare == "lesshst" || bare == "viminfo" || bare.ends_with("_history") ||
           bare.ends_with("-history") || bare.contains("_history.") || bare == "zhistory";
}

/// A file that hands a vault, a deployment tool's or a backup's, its password: `vault_pass.txt`, `.vault-password`,
/// `vault.key`, `restic-password`.
bool is_password_file_name(std::string_view name) {
    const bool about_vault = name.contains("vault") || name.contains("restic") || name.contains("borg");
    const bool holds_password = name.contains("pass") || name.contains("key") || name.contains("secret") ||
                                name.contains("token") || name.contains("pwd");
    return about_vault && holds_password;
}

bool is_store_name(std::string_view name) {
    // A public key goes where its private one may not.
    if (name.ends_with(".pub")) return false;
    return std::ranges::find(store_names, name) != std::end(store_names) ||
           std::ranges::any_of(store_endings, [&](std::string_view ending) { return name.ends_with(ending); }) ||
           std::ranges::any_of(store_starts, [&](std::string_view start) { return name.starts_with(start); }) ||
           is_history_name(name) || is_password_file_name(name) ||
           (name.starts_with('.') && std::ranges::find(plain_dot_names, name) == std::end(plain_dot_names));
}

/// A name as Windows opens it: without the dots and blanks that end it, and without a stream after a colon, so that
/// `key4.db.` and `key4.db::$DATA` open `key4.db`.
std::string_view opened_name(std::string_view name) {
    if (name == "." || name == "..") return name;
    if (const size_t stream = name.find(':'); stream != std::string_view::npos && stream > 1)
        name = name.substr(0, stream);
    return trim_end(name, ". ");
}

/// In lower case, with "." and ".." read: the names from the root.
std::vector<std::string> path_names(std::string_view path) {
    std::vector<std::string> names;
    for (const std::string_view given : split(replace_all(path, "\\", "/"), "/")) {
        const std::string_view name = opened_name(given);
        if (name == "..") {
            if (!names.empty()) names.pop_back();
        } else if (!name.empty() && name != ".") {
            names.push_back(ascii_lower(name));
        }
    }
    return names;
}

/// Where every system keeps keys and passwords, in lower case: a folder that holds one of these holds a store, and
/// whatever lies in one is one. The processes' views hold their memory, their environments and the root that each
/// sees; a disk by its device holds every file on it.
constexpr std::string_view system_stores[] = {
    "/etc/shadow",         "/etc/gshadow",     "/etc/sudoers",       "/etc/ssh",
    "/etc/ssl/private",    "/etc/pki",         "/etc/letsencrypt",   "/etc/kubernetes",
    "/etc/rancher",        "/etc/wireguard",   "/etc/ipsec.secrets", "/var/backups",
    "/var/lib/postgresql", "/var/lib/kubelet", "/var/lib/rancher",   "/var/lib/jenkins",
    "/var/lib/docker",     "/var/lib/sss",     "/var/lib/samba",     "/proc",
    "/dev/disk",           "/dev/mapper",      "/dev/mem",           "/dev/kmem"};
/// Disks and their parts by their device's name, below /dev.
constexpr std::string_view disk_starts[] = {"sd", "hd", "vd", "xvd", "nvme", "mmcblk", "dm-", "md", "loop", "sr"};
/// The folders that hold accounts' homes, a name below each being a home: "*" stands for any name.
constexpr std::string_view home_places[] = {"/root", "/home/*", "/users/*", "/export/home/*", "/var/home/*"};

/// Whether the shell would match `pattern`, one name of a path, against some name that `name` stands for: "*" for any
/// name. A name that starts with a dot is matched by a pattern only where the pattern starts with one too.
bool may_match(std::string_view pattern, std::string_view name) {
    if (pattern.contains('{')) return true;  // a brace makes several words, of any shape
    if (name == "*") return true;
    if (name.starts_with('.') && !pattern.starts_with('.')) return false;
    // Wildcards with one place to go back to: each star takes as little as it can, and one more when what follows
    // fails, which keeps the work linear in practice and quadratic at worst.
    size_t p = 0;
    size_t n = 0;
    std::optional<std::pair<size_t, size_t>> star;
    const auto one = [&](size_t& at, char c) {
        if (pattern[at] == '?') {
            ++at;
            return true;
        }
        if (pattern[at] == '[') {
            const size_t close = pattern.find(']', at + 2);
            if (close == std::string_view::npos) return pattern[at++] == c;
            std::string_view set = pattern.substr(at + 1, close - at - 1);
            const bool negated = set.starts_with('!') || set.starts_with('^');
            if (negated) set.remove_prefix(1);
            bool found = false;
            for (size_t i = 0; i < set.size(); ++i) {
                if (i + 2 < set.size() && set[i + 1] == '-') {
                    found = found || (c >= set[i] && c <= set[i + 2]);
                    i += 2;
                } else {
                    found = found || set[i] == c;
                }
            }
            at = close + 1;
            return found != negated;
        }
        return pattern[at++] == c;
    };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = std::pair{++p, n};
            continue;
        }
        size_t next = p;
        if (p < pattern.size() && one(next, name[n])) {
            p = next;
            ++n;
            continue;
        }
        if (!star) return false;
        p = star->first;
        n = ++star->second;
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

}  // namespace

bool holds_secret_store(std::string_view path, std::string_view home, bool pattern) {
    std::string from_root = std::string(trim(path));
    const std::string_view home_folder = is_blank(home) ? std::string_view("/root") : trim(home);
    if (from_root == "~" || from_root.starts_with("~/")) {
        from_root = std::string(home_folder) + from_root.substr(1);
    } else if (!from_root.starts_with('/') && !from_root.starts_with('\\') &&
               !(from_root.size() > 1 && from_root[1] == ':')) {
        from_root = std::string(home_folder) + '/' + from_root;
    }
    if (is_secret_store_path(from_root)) return true;
    const std::vector<std::string> names = path_names(from_root);
    if (names.empty()) return true;
    // A dot-folder or a dot-file that a pattern may name.
    if (pattern && std::ranges::any_of(names, [](const std::string& name) {
            return name.contains('{') || (name.starts_with('.') && name.find_first_of("*?[") != std::string::npos);
        })) {
        return true;
    }
    // Whether the path may be `place` or a folder above it, or, `within`, lie in it.
    const auto leads = [&](std::string_view place, bool within) {
        const std::vector<std::string> place_names = path_names(place);
        if (names.size() > place_names.size() && !within) return false;
        for (size_t i = 0; i < std::min(names.size(), place_names.size()); ++i) {
            const std::string& name = names[i];
            const std::string& wanted = place_names[i];
            if (!(pattern ? may_match(name, wanted) : wanted == "*" || name == wanted)) return false;
        }
        return true;
    };
    if (leads(home_folder, false)) return true;
    if (std::ranges::any_of(home_places, [&](std::string_view place) { return leads(place, false); })) return true;
    if (std::ranges::any_of(system_stores, [&](std::string_view store) { return leads(store, true); })) return true;
    // A disk by its device, and the folder of devices.
    return names.size() == 2 && leads("/dev", true) && std::ranges::any_of(disk_starts, [&](std::string_view start) {
               return names[1].starts_with(start) || (pattern && may_match(names[1], std::string(start) + "a"));
           });
}

bool is_secret_store_path(std::string_view path) {
    const std::vector<std::string> names = path_names(trim(path));
    if (names.empty()) return false;
    std::string joined = "/";
    for (const std::string& name : names) joined += name + '/';
    if (std::ranges::any_of(store_folders, [&](std::string_view folder) { return joined.contains(folder); }))
        return true;
    // Every folder on the way, and the name itself: a dot-folder is a program's settings wherever it lies.
    const auto is_dot_folder = [](const std::string& name) {
        return name.starts_with('.') && std::ranges::find(plain_dot_folders, name) == std::end(plain_dot_folders);
    };
    if (std::ranges::any_of(names.begin(), names.end() - 1, is_dot_folder)) return true;
    const std::string& name = names.back();
    return is_store_name(name) && std::ranges::find(plain_dot_folders, name) == std::end(plain_dot_folders);
}

}  // namespace tessaron
