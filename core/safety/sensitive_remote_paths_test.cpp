/*
 * Checks both path tests against lists of paths that must be flagged and lists that must not, with
 * `/home/u` as the usual home folder. Each list is a loop that prints the path on failure, so a
 * new case is one more string. The expectations do not stop the test, so one run shows every path
 * that fails.
 */
#include "safety/sensitive_remote_paths.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

// A `..` at the root stays there, so from `/home/u` the path `../../../etc/group` is `/etc/group`,
// and `/etc/pam.d/a\..\..\b` is `/etc/b`.
TEST(SensitiveRemotePaths, AreFoundByWhatTheyDoHoweverTheyAreWritten) {
    for (const auto* path :
         {"/etc/sudoers.d/x", " \\ETC\\Passwd- ", "/etc/../etc/shadow", "//etc/./cron.d/job", ".bashrc",
          "../../../etc/group", "/home/u/.ssh/authorized_keys/", "/root/.ssh", "/etc/pam.d/a\\..\\..\\b",
          "/etc/nginx/nginx.conf", "/etc/profile.d/x.sh", "/var/spool/cron/crontabs/root", "/var/spool/cron",
          "/usr/lib/systemd/system/x.service", "/lib/systemd/system/x", "~/.config/systemd/user/x.service",
          "/srv/git/.ssh/config", "/home/bob/.ssh/authorized_keys2", "/home/bob/.anything", "/root/.cache/x",
          "~/.xinitrc", "/home/u/.local/bin/ls", "/opt/svc/.bash_profile", "/srv/authorized_keys",
          "~/.config/autostart/x.desktop", "~bob/.profile", "/boot/grub/grub.cfg",
          // Programs and libraries that run later, and every process's view of the files.
          "/usr/local/bin/ls", "/usr/bin/sudo", "/sbin/init", "/lib/x86_64-linux-gnu/libc.so.6",
          "/usr/lib/python3/dist-packages/x.py", "/proc/1/root/etc/passwd", "/proc/self/cwd/x",
          "/var/lib/systemd/linger/u", "/usr/share/dbus-1/system-services/x.service", "/var/lib/dpkg/info/x.postinst",
          ".ssh/config",
          // A repository's settings, whose pager and fsmonitor an ordinary `git log` or `git status` runs.
          "/srv/app/.git/config", "~/proj/.GIT/config", "/srv/site.git/config", "~/.config/git/config",
          "/home/app/.kube/config", "~/.aws/config"}) {
        EXPECT_TRUE(is_sensitive_remote_path(path, "/home/u")) << path;
    }
    // The session's own home, wherever it lies.
    EXPECT_TRUE(is_sensitive_remote_path("/srv/home/.profile.d", "/srv/home"));
    EXPECT_TRUE(is_sensitive_remote_path(".hidden", "/srv/home"));

    for (const auto* path : {"", "/tmp/x", "/srv/app/config.yml", "etc/passwd", "/srv/my.profile", "/home/u/app/.env",
                             "/home/u/notes.txt", "/var/log/syslog", "/usr/share/doc/x", "/home", "/root",
                             "/srv/app/config/git.yml", "/srv/app/.github/config"}) {
        // `etc/passwd` is expected to be false only because it starts at the home folder, which
        // makes it `/home/u/etc/passwd`. `/home` and `/root` are false here but true as folders in
        // the next test.
        EXPECT_FALSE(is_sensitive_remote_path(path, "/home/u")) << path;
    }
    // A home that is not known yet may be root's, or the root folder.
    for (const auto* path : {"~/.ssh/id_ed25519", ".bashrc", "etc/passwd"}) {
        // Now `etc/passwd` has to be true: with no known home it may mean `/etc/passwd`.
        EXPECT_TRUE(is_sensitive_remote_path(path, "")) << path;
    }
}

TEST(SensitiveRemotePaths, AFolderHoldsThemAtAnyDepth) {
    for (const auto* folder : {"/", "/etc", "/var", "/usr", "/usr/lib", "/home", "/home/bob", "/root", "~", ".",
                               "/var/spool", "/home/u/.ssh"}) {
        EXPECT_TRUE(holds_sensitive_remote_path(folder, "/home/u")) << folder;
    }
    for (const auto* folder : {"", "/srv", "/srv/app", "/tmp", "/var/log", "/home/u/app", "/usr/share/doc"}) {
        // An empty folder name holds nothing, unlike `.`, which stands for the home folder.
        EXPECT_FALSE(holds_sensitive_remote_path(folder, "/home/u")) << folder;
    }
}

}  // namespace
}  // namespace tessaron
