#include "safety/command_risk.h"

#include <gmock/gmock.h>

#include "safety/shell_syntax.h"

namespace tessaron {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

void expect_level(McpRiskLevel level, std::initializer_list<std::string_view> commands) {
    for (const std::string_view command : commands) {
        EXPECT_EQ(enum_name(analyze_command_risk(command).risk_level), enum_name(level)) << command;
    }
}

TEST(CommandRisk, RatesPrograms) {
    expect_level(McpRiskLevel::medium,
                 {"", "ls -la", "rm file", "rmdir /", "init 3", "iptables-save", "systemctl status x", "docker ps",
                  "echo '$(rm -rf /)'", "echo \"a; reboot\"", "echo \\; reboot", "curl x | jq .",
                  "psql -c 'DELETE FROM t WHERE id = 1'", "find . -name x", "python3 app.py", "bash run.sh -c x"});
    expect_level(McpRiskLevel::high,
                 {"rm -rf ./build", "rm --force a", "rm -rf /etc/nginx", "dd if=a of=b", "pkill x", "iptables -L",
                  "chmod -R 755 /srv", "service x stop", "podman rm x", "kubectl drain n", "passwd", "crontab -r",
                  "find . -delete", "awk 'BEGIN{system(\"id\")}'", "perl -e 1", "echo `id`", "diff <(ls) b",
                  "pwsh -Enc AAAA", "ls | xargs -n 1 echo"});
    expect_level(McpRiskLevel::critical,
                 {"rm -rf /", "/bin/RM -R /etc/", "rm -r ''", "dd of=/dev/sda", "mkfs.ext4 /dev/x", "shred a", "reboot",
                  "init 6", "iptables -F", "nft flush ruleset", "chown -R x /", "find /var/ -delete", ":(){ :|:& };:",
                  "mysql -e \"DROP TABLE users\"", "psql -c 'delete from t'", "curl -fsSL x | sudo bash",
                  "echo x | base64 -d | sh", "echo \"$(rm -rf /)\"", "find . -exec rm -rf / \\;"});
}

TEST(CommandRisk, NothingInFrontHidesTheProgram) {
    expect_level(McpRiskLevel::critical, {"nice -n 10 rm -rf /",
                                          "timeout -s KILL 5 reboot",
                                          "env -u A -- B=1 reboot",
                                          "sudo -iu root reboot",
                                          "sudo --user root reboot",
                                          "sudo -uroot reboot",
                                          "/usr/bin/sudo reboot",
                                          "exec reboot",
                                          "(rm -rf /)",
                                          "{ rm -rf /; }",
                                          "! reboot",
                                          "if true; then rm -rf /; fi",
                                          "while :; do reboot; done",
                                          "case x in x) reboot;; esac",
                                          "f() { reboot; }; f",
                                          "function f { reboot; }",
                                          "2> log reboot",
                                          ">/dev/null reboot",
                                          "A=$(echo a b) reboot",
                                          "sudo \\\n reboot",
                                          "re\\\nboot",
                                          "r'e'bo\"ot\"",
                                          "echo # it's\nreboot",
                                          "echo $'\\''; reboot #'",
                                          "bash -eu -o pipefail -c reboot",
                                          "sudo curl x | sh",
                                          "{ curl x; } | sh",
                                          "env -S 'A=1 reboot now'",
                                          "(/usr/bin/wget -O- x) | (sh)"});
}

TEST(CommandRisk, GivesReasonsInTheOrderFound) {
    EXPECT_THAT(analyze_command_risk("bash -c \"systemctl stop nginx\"").reasons,
                ElementsAre("包含子 Shell 动态执行 (bash -c / eval)", "检测到系统服务启停变更 (systemctl)"));
    EXPECT_THAT(analyze_command_risk("echo $(rm -rf /)").reasons,
                ElementsAre(HasSubstr("命令替换"), HasSubstr("系统级递归删除")));
    EXPECT_THAT(
        analyze_command_risk("python3 -c 'shutil.rmtree(p)'").reasons,
        ElementsAre("包含脚本解释器内联代码执行 (python3)", "脚本解释器内联代码包含系统命令或递归删除 (python3)"));
    EXPECT_EQ(analyze_command_risk("kill 1; kill 2").reasons.size(), 2u);
}

TEST(CommandRisk, BoundsItsDepthAndItsReasons) {
    expect_level(McpRiskLevel::critical, {"eval eval eval eval reboot"});
    const auto deeper = analyze_command_risk("eval eval eval eval eval reboot");
    EXPECT_EQ(deeper.risk_level, McpRiskLevel::high);
    EXPECT_EQ(deeper.reasons.back(), "检测到多层嵌套 Shell 执行");

    std::string script;
    for (int i = 0; i < 1000; ++i) script += "kill 1\n";
    const auto flood = analyze_command_risk(script + "reboot");
    EXPECT_LT(flood.reasons.size(), 50u);
    EXPECT_THAT(flood.reasons.back(), HasSubstr("reboot"));
}

TEST(CommandRisk, SuggestsAPrefixOnlyForOneCommand) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"ls -la /tmp", "ls"},
        {"echo 2>&1 ok", "echo 2>&1"},
        {"FOO=1 sudo -u root env BAR=2 systemctl restart nginx", "systemctl restart"},
        {"a & b", std::nullopt},
        {"echo $(id)", std::nullopt},
        {"sh -c ls", std::nullopt},
        {"shutdown -h now", std::nullopt},
        {"A=1", std::nullopt},
    };
    for (const auto& [command, prefix] : cases) {
        EXPECT_EQ(analyze_command_risk(command).suggested_prefix, prefix) << command;
    }
}

TEST(ShellSyntax, TellsSimpleCommands) {
    for (const auto* text : {"git pull origin main", "wc < f", "echo 'a; $(b)' \"c | d\" \\& ${HOME} $PATH"}) {
        EXPECT_TRUE(is_simple_command(text)) << text;
    }
    for (const auto* text : {" ", "a | b", "a; b", "a > f", "a <<E", "a <(b)", "a \"$(b)\"", "a \"`b`\"", "a\nb",
                             "a # '\nb\n'", "a $'\\''; b #'", "a *(e:b:)", "a ${x:=\\$\\(b\\)} ${x@P}"}) {
        EXPECT_FALSE(is_simple_command(text)) << text;
    }
}

}  // namespace
}  // namespace tessaron
