#include "safety/sensitive_remote_paths.h"

#include <algorithm>
#include <span>
#include <string>

#include "base/text.h"
#include "base/word_list.h"

namespace tessaron {
namespace {

// Every path below is in the normal form: lower case, with a slash before and after every name.

/// System configuration, and what the system starts at boot or on a schedule.
constexpr std::string_view system_folders[] = {
    "/etc/",
    "/boot/",
    "/var/spool/cron/",
    "/var/spool/anacron/",
    "/var/spool/at/",
    "/var/spool/atjobs/",
    "/var/cron/",
    "/usr/lib/cron/",
    // The kernel's own settings and its requests such as a reboot; and every process's root, working folder and open
    // files, through which /proc/1/root/etc/passwd is /etc/passwd.
    "/proc/",
    "/sys/",
    // Programs and libraries that the system and its users run: a file written there runs later as whoever runs it.
    "/bin/",
    "/sbin/",
    "/usr/bin/",
    "/usr/sbin/",
    "/usr/local/bin/",
    "/usr/local/sbin/",
    "/usr/libexec/",
    "/usr/local/libexec/",
    "/lib/",
    "/lib32/",
    "/lib64/",
    "/libx32/",
    "/usr/lib/",
    "/usr/lib32/",
    "/usr/lib64/",
    "/usr/libx32/",
    "/usr/local/lib/",
    "/usr/local/etc/",
    // Services started on demand, the rules of who may do what, and the package manager's scripts.
    "/usr/share/dbus-1/",
    "/usr/share/polkit-1/",
    "/var/lib/polkit-1/",
    "/var/lib/systemd/",
    "/var/lib/dpkg/info/",
    // What shells and interpreters load by themselves: start-up snippets, completions and library folders.
    "/usr/share/fish/",
    "/usr/local/share/fish/",
    "/usr/share/bash-completion/",
    "/usr/local/share/bash-completion/",
    "/usr/share/zsh/",
    "/usr/local/share/zsh/",
    "/usr/share/perl5/",
    "/usr/share/perl/",
    "/usr/local/share/perl/",
    "/usr/share/lua/",
    "/usr/local/share/lua/",
    "/usr/share/ruby/",
    "/usr/share/nodejs/",
    "/usr/share/python3/",
    "/usr/share/initramfs-tools/",
    "/usr/share/git-core/",
    "/usr/share/x11/xsessions/",
};

/// Folders that are sensitive wherever they live.
constexpr std::string_view anywhere[] = {
    "/.ssh/", "/.config/systemd/", "/.config/autostart/", "/systemd/system/", "/systemd/user/", "/.gnupg/",
    "/.config/fish/", "/.local/bin/", "/.oh-my-zsh/", "/.config/environment.d/",
    // A repository's hooks, which git runs at a commit, a checkout or a push to it, a bare one's too, and its settings,
    // whose pager, editor, fsmonitor, aliases and drivers run at a `git status` or a `git log`.
    ".git/hooks/", ".git/config",
    // Settings that name a program which an ordinary reading command runs: git's own by their other name, a cluster's
    // credential plugin at `kubectl get`, a credential process at any `aws` command.
    "/.config/git/", "/.kube/config", "/.aws/config"};

/// Files that grant a login or run at one, wherever they live: a service's home folder may be anywhere.
constexpr std::string_view start_up_files =
    "authorized_keys authorized_keys2 .bashrc .bash_profile .bash_login .bash_logout .profile .zshrc .zshenv "
    ".zprofile .zlogin .zlogout .login .logout .cshrc .tcshrc .kshrc .mkshrc .xprofile .xinitrc .xsession "
    ".xsessionrc .pam_environment .rhosts .shosts .netrc .forward .gitconfig .vimrc .exrc crontab "
    // Start-up files of programs that another account, such as a database's, runs with its own rights.
    ".bash_aliases .psqlrc .my.cnf .mylogin.cnf .sqliterc .inputrc .wgetrc .curlrc .npmrc .pypirc .gemrc .irbrc "
    ".pryrc .perldb .rprofile .screenrc .tmux.conf .gdbinit .lldbinit .emacs .envrc .k5login .k5users .xinputrc "
    ".pythonrc .pythonstartup .luarc .guile .lesskey .selected_editor .hgrc .editorconfig.sh";

std::string normalise(std::string_view path) {
    std::string normal = "/";
    for (const std::string_view name : split(path, "/")) {
        if (name == "..") {
            if (normal.size() > 1) normal.resize(normal.rfind('/', normal.size() - 2) + 1);
        } else if (!name.empty() && name != ".") {
            normal += ascii_lower(name) + '/';
        }
    }
    return normal;
}

std::string from_root(std::string_view path, std::string_view home_dir) {
    if (path.starts_with('/')) return std::string(path);
    if (path == "~" || path.starts_with("~/")) return std::string(home_dir) + '/' + std::string(path.substr(1));
    if (path.starts_with('~')) {
        // ~user/...
        const std::string_view user = path.substr(1, path.find('/') - 1);
        return (user == "root" ? std::string("/root") : "/home/" + std::string(user)) + '/' +
               std::string(path.substr(std::min(path.size(), user.size() + 1)));
    }
    return std::string(home_dir) + '/' + std::string(path);
}

/// The home folders of the path's system: `/root`, every `/home/<name>` and the session's own.
bool is_dot_name_in_home(std::string_view normal, std::string_view home) {
    const auto dot_follows = [&](std::string_view folder) {
        return normal.size() > folder.size() && normal.starts_with(folder) && normal[folder.size()] == '.';
    };
    if (dot_follows("/root/") || (home.size() > 1 && dot_follows(home))) return true;
    // ~/bin is on the search path that Debian's .profile sets.
    const auto bin_in = [&](std::string_view folder) { return normal.starts_with(std::string(folder) + "bin/"); };
    if (bin_in("/root/") || (home.size() > 1 && bin_in(home))) return true;
    if (!normal.starts_with("/home/")) return false;
    const size_t user_end = normal.find('/', 6);
    return user_end != std::string_view::npos &&
           (dot_follows(normal.substr(0, user_end + 1)) || bin_in(normal.substr(0, user_end + 1)));
}

std::string_view last_name(std::string_view normal) {
    const std::string_view inner = trim_end(normal, "/");
    return inner.substr(inner.rfind('/') + 1);
}

bool is_sensitive_normal(std::string_view normal, std::string_view home) {
    return std::ranges::any_of(system_folders, [&](auto folder) { return normal.starts_with(folder); }) ||
           std::ranges::any_of(anywhere, [&](auto folder) { return normal.contains(folder); }) ||
           is_one_of(last_name(normal), start_up_files) || is_dot_name_in_home(normal, home);
}

bool holds_sensitive_normal(std::string_view normal, std::string_view home) {
    if (is_sensitive_normal(normal, home)) return true;
    const auto under = [&](std::string_view place) { return place.starts_with(normal); };
    if (std::ranges::any_of(system_folders, under) || under("/root/") || under(home)) return true;
    // "/home/" itself, or one user's folder in it.
    return normal.starts_with("/home/") && std::ranges::count(normal, '/') <= 3;
}

/// A backslash parts names on one system and belongs to a name on another, so both readings are tested.
/// A home folder that is not known yet may be the root folder or root's, so both are tested.
bool in_either_reading(std::string_view path, std::string_view home_dir, auto test) {
    constexpr std::string_view possible_homes[] = {"/", "/root"};
    const auto homes = home_dir.empty() ? std::span<const std::string_view>(possible_homes)
                                        : std::span<const std::string_view>(&home_dir, 1);
    return std::ranges::any_of(homes, [&](std::string_view home_text) {
        const std::string home = normalise(home_text);
        const auto tested = [&](std::string_view reading) {
            return test(normalise(from_root(reading, home_text)), home);
        };
        return tested(path) || tested(replace_all(path, "\\", "/"));
    });
}

}  // namespace

bool is_sensitive_remote_path(std::string_view path, std::string_view home_dir) {
    if (is_blank(path)) return false;
    return in_either_reading(trim(path), home_dir, is_sensitive_normal);
}

bool holds_sensitive_remote_path(std::string_view folder, std::string_view home_dir) {
    if (is_blank(folder)) return false;
    return in_either_reading(trim(folder), home_dir, holds_sensitive_normal);
}

std::string remote_path_key(std::string_view path, std::string_view home_dir) {
    return normalise(from_root(trim(path), home_dir));
}

}  // namespace tessaron
