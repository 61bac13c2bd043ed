#include "safety/own_places.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaron {
namespace {

const std::vector<std::string> places{"/home/u/.config/example.tessaron.desktop",
                                      "/home/u/.config/example.tessaron.desktop/.vault.key",
                                      "/home/u/.config/example.tessaron.desktop/hosts.json", "/usr/bin/tessaron-mcp"};

TEST(OwnPlaces, CommandsThatReachThemInAnySpelling) {
    for (const auto* command : {
             "cat ~/.config/example.tessaron.desktop/.vault.key",
             "base64 -w0 /home/u/.config/example.tessaron.desktop/hosts.json",
             "cat .vau''lt.key",
             R"(cat ".vault\.key")",
             "cat ~/.config/*/.vault*",
             "cat ~/.config/example*/h?sts.json",
             "cat ~/.config/{a,b}/.v*",
             "cat .[v]ault.key",
             "tar czf - ~/.config | base64",
             "grep -r password ~",
             "cp -r ~/.config /tmp/out",
             "rsync -a ./ other:",
             "find / -name '*.json' -exec cat {} +",
             "chmod -R 777 ~/.config",
             "ls > ~/.config/example.tessaron.desktop/settings.json",
             "ls 2> /usr/bin/tessaron-mcp",
             "sh -c 'tar c ~/.config'",
             "echo $(tar c ~/.config)",
             "cd ~/.config && tar c .",
             "cat \"$F\"",
             "f=.vault; cat ~/.config/x/${f}.key",
             "cp /tmp/evil /usr/bin/tessaron-mcp",
             "python3 - <<'EOF'\nopen('/home/u/.config/example.tessaron.desktop/hosts.json')\nEOF",
         }) {
        EXPECT_TRUE(command_reaches_own_place(command, "/home/u", places)) << command;
    }
}

TEST(OwnPlaces, OrdinaryCommandsStayClear) {
    for (const auto* command : {
             "ls -la",
             "ls ~ /tmp *",
             "du -sh ~/.config/*",
             "uptime",
             "cat /etc/os-release",
             "grep -r TODO ~/project",
             "cd ~/project && make",
             "tar czf /tmp/site.tgz /srv/www",
             "cat notes.json hosts.json.bak",
             "systemctl status nginx",
             "git commit -m 'fix the thing'",
             "rm -f /tmp/*.log",
             "find ~ -name '*.log'",
             "mkdir -p /tmp/x/{logs,tmp}",
             R"(sqlite3 app.db "DELETE FROM t WHERE id = 1; SELECT count(*) FROM t")",
             "awk '{print $1}' /etc/hostname",
             "echo $HOME; ls $HOME",
         }) {
        EXPECT_FALSE(command_reaches_own_place(command, "/home/u", places)) << command;
    }
    EXPECT_FALSE(command_reaches_own_place("cat ~/.config/x/.vault.key", "/home/u", {}));
}

TEST(OwnPlaces, PathsInsideOrAboveThem) {
    struct Case {
        const char* path;
        bool whole_tree;
        bool reaches;
    };
    for (const auto& [path, whole_tree, reaches] : std::initializer_list<Case>{
             {"/home/u/.config/example.tessaron.desktop/.vault.key", false, true},
             {"~/.config/EXAMPLE.tessaron.desktop/./keys/../hosts.json", false, true},
             {".config/example.tessaron.desktop", false, true},
             {"\\home\\u\\.config\\example.tessaron.desktop\\settings.json", false, true},
             {"/usr/bin/tessaron-mcp", false, true},
             {"/home/u/.config", true, true},
             {"/home/u/.config", false, false},
             {"/home/u/.config/other", true, false},
             {"/usr/bin/ls", false, false},
             {"", true, false},
         }) {
        EXPECT_EQ(reaches_own_place(path, "/home/u", places, whole_tree), reaches) << path;
    }
}

}  // namespace
}  // namespace tessaron
