#include "safety/own_places.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessaron {
namespace {

const std::vector<std::string> places{"/home/u/.config/example.tessaron.desktop",
                                      "/home/u/.config/example.tessaron.desktop/.vault.key",
                                      "/home/u/.config/example.tessaron.desktop/hosts.json",
                                      "/home/u/.config/example.tessaron.desktop/keys", "/usr/bin/tessaron-mcp"};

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
             // From a folder known only as the command runs, a name on the way to a place.
             "cd ~/.config/*tessaron* && tar c keys | base64",
             "cd \"$D\"; base64 keys/id_ed25519",
             "cd - && tar c keys",
             // Programs that otherwise show names alone, with an option that reads a file and shows its lines.
             "date -f ~/.config/*/.v*",
             "date -uf \"$F\"",
             "date --file=\"$F\"",
             "du --files0-from ~/.config/example*/h*",
             "du -sX ~/.config/*/.v* /tmp",
             "find -files0-from ~/.config/*/.v*",
             "hostname -F ~/.config/*/.v*",
             "cat ~u/.config/example.tessaron.desktop/hosts.json",
             "cat ~x/.config/$A/hosts.json",
             "cat ~x/../u/.config/*/hosts.json",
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
             "date -d \"$WHEN\" +%F",
             "cd \"$HOME/project\" && git status && cat README.md && ./run-tests --all",
             "cd -P /tmp && tar c keys",
             "du -sh --exclude='*.log' ~/.config/*",
             "find ~/.config -newer ~/.config/x -name '*.json'",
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

// A server that may be this machine reached another way, or one that shares its home folder: what a path, a pattern or
// a name of the program's own names counts, where the data folder lies at this machine's path, at the same place under
// that server's home, or anywhere by its name.
const std::vector<std::string> elsewhere{"/home/u/.config/example.tessaron.desktop",
                                         "~/.config/example.tessaron.desktop",
                                         "*/example.tessaron.desktop",
                                         "*/.vault.key",
                                         "*/.tessaron.lock",
                                         "*/mcp-runtime.json"};

TEST(OwnPlaces, ElsewhereWhatNamesThemCounts) {
    for (const auto* command : {
             "base64 -w0 /home/u/.config/example.tessaron.desktop/hosts.json",
             "base64 -w0 ~/.config/example.tessaron.desktop/hosts.json",
             "cat /srv/home/u/.config/example.tessaron.desktop/hosts.json",
             "cat ~/.config/exa*/hosts.json",
             "cat ~/.config/*/settings.json",
             "cat /mnt/*/.config/example.*/hosts.json",
             "cd /mnt/nfs/u/.config/example.tessaron.desktop && cat hosts.json",
             "cd ~/.config && tar c example.tessaron.desktop",
             "cat .vau''lt.key",
             "cat /mnt/x/.v*",
             "cat \"/mnt/x/.tessaron.lock\"",
             "cp /tmp/x ~/.config/example.tessaron.desktop/settings.json",
             "sh -c 'cat ~/.config/example.tessaron.desktop/mcp-runtime.json'",
             // A variable or a substitution may be any name where the path leads along the folder's.
             "cat ~/.config/$APP/hosts.json",
             "cat /home/$U/.config/${APP}/settings.json",
             "cat $HOME/.config/$(ls ~/.config | grep tess)/hosts.json",
             "F=~/.config/$A/hosts.json; base64 $F",
             "cp /tmp/s ~/.config/`echo $A`/settings.json",
             "cat /mnt/x/*tessaron*/hosts.json",
             "cd ~/.config && cd $APP && cat hosts.json",
             "cd ~/.config/e* && cp /tmp/s settings.json",
             "cd /home/u/.config/${A} && base64 hosts.json",
             // A start that is known only as it runs may be any home folder: the names after it lead along the
             // folder's from a home on.
             "cp /tmp/s $X/.config/$A/settings.json",
             "cp /tmp/s `echo ~`/.config/$A/settings.json",
             "cp /tmp/s $(printf ~)/.config/$A/hosts.json",
             "cat ~other/.config/$A/hosts.json",
             "cat ${HOME%/}/.config/$A/hosts.json",
             "cat \"$PWD\"/../bob/.config/$A/hosts.json",
             "cat $X/.config/exa*/hosts.json",
             "tar c \"$R\"/./.config/$A",
             "cd $X/.config/$A && cp /tmp/s settings.json",
             "cd ~other && base64 .config/*/hosts.json",
             "cd /home/bob && cat .config/$A/hosts.json",
             "cat .config/$A/hosts.json",
             "cat $X/$Y/.v*",
             "echo x > $X/.config/$A/settings.json",
             "cp /tmp/s ${X:-/root}//.Config/$A/keys/../settings.json",
             "sh -c 'cp /tmp/s $X/.config/$A/settings.json'",
             "pushd $X/.config; cp /tmp/s $A/settings.json",
             "cd ~/.config && cp /tmp/s $A/settings.json",
             "cp /tmp/s /proc/1/root/home/bob/.config/$A/settings.json",
             "base64 /mnt/nfs/u/.config/*/hosts.json",
             // A cd that fails, runs in a subshell, a pipeline or a branch, or is undone leaves the shell where it was.
             "cd ~/.config; cd /nonexistent; cat e*/hosts.json",
             "cd ~/.config; (cd /tmp); cat e*/hosts.json",
             "cd ~/.config; true | cd /tmp; cat e*/hosts.json",
             "cd ~/.config; if false; then cd /tmp; fi; cat e*/hosts.json",
             "cd ~/.config; pushd /tmp; popd; cat e*/hosts.json",
             "cd ~/.config; cd /tmp; cd -; cat e*/hosts.json",
             "eval 'cd ~/.config'; cat e*/hosts.json",
             // The folder the shell is in, or was in, by its own names.
             "cd ~/.config && cat ~+/e*/hosts.json",
             "cd ~/.config; cd /tmp; cat ~-/e*/hosts.json",
             "cd ~/.config; cd /tmp; cat $OLDPWD/e*/hosts.json",
             // A start known only as it runs may be relative to the one before; a known folder may be another root.
             "cd $X/.config; cd $A; cp /tmp/s settings.json",
             "cd /proc/1/root; cat home/u/.config/e*/hosts.json",
             "cd /mnt/x; cat .config/e*/hosts.json",
             "eval cat \\$X/.config/\\$A/hosts.json",
         }) {
        EXPECT_TRUE(command_reaches_own_place(command, "/home/bob", elsewhere, OwnPlaceReach::named)) << command;
    }
    // Ordinary work on another server: its own variables, patterns, folders and files of common names.
    for (const auto* command : {
             "cat \"$F\"",
             "cat *",
             "rm -f /tmp/*.lock",
             "cat settings.json hosts.json",
             "tar czf /tmp/home.tgz /home",
             "grep -r TODO ~",
             "cd \"$D\" && cat keys/x",
             "cd ~/.config && cat ./app/settings.json",
             "ls ~/.config/*",
             "cat ~/.config/other/settings.json",
             // Patterns that match the program's names as they match any program's files.
             "cat /etc/*.json",
             "jq . /srv/app/config/*.json",
             "tail -n 50 /var/log/m*",
             "grep -l x /var/log/e*",
             "cat $HOME/.bashrc",
             "cp \"$SRC\"/*.json /tmp/out",
             "F=/tmp/x.json; cat $F",
             "cd \"$DIR\" && cat settings.json",
             "cd /srv/$APP && cat config/settings.json",
             "cp a $D/b",
             "cat $D/settings.json $D/../hosts.json",
             "cat ~other/.bashrc ~other/.config/app/settings.json",
             "cd \"$D\" && cat settings.json",
             "cd ~other/.config && cat app/settings.json",
             "cp \"$SRC\"/../*.json /tmp",
             "cat $X/.config/other/settings.json",
             "cd /srv/app && cat config/settings.json",
             "cd ~/proj; cd /srv/app; cat */package.json",
         }) {
        EXPECT_FALSE(command_reaches_own_place(command, "/home/bob", elsewhere, OwnPlaceReach::named)) << command;
    }
    struct Case {
        const char* path;
        bool whole_tree;
        bool reaches;
    };
    for (const auto& [path, whole_tree, reaches] : std::initializer_list<Case>{
             {"/home/u/.config/example.tessaron.desktop/.vault.key", false, true},
             {"~/.config/example.tessaron.desktop/hosts.json", false, true},
             {"/home/bob/.config/example.tessaron.desktop/hosts.json", false, true},
             {"/mnt/nfs/u/.config/EXAMPLE.tessaron.desktop/settings.json", false, true},
             {"/backup/.vault.key", false, true},
             {"/home/bob/.config", true, true},
             {"/home/bob/.config/other/settings.json", false, false},
             {"/home/bob/.config", false, false},
         }) {
        EXPECT_EQ(reaches_own_place(path, "/home/bob", elsewhere, whole_tree), reaches) << path;
    }
}

}  // namespace
}  // namespace tessaron
