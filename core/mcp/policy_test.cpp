#include "mcp/policy.h"

#include <gmock/gmock.h>

#include "mcp/sensitive_paths.h"

namespace tessaron::mcp {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Policy : public testing::Test {
protected:
    McpPolicyDecision decide(McpPolicyRequest request) const {
        request.target = host;
        return evaluate_tool_policy(request, settings);
    }

    /// The outcome, the level and what the dialog may offer.
    std::string verdict(McpPolicyRequest request) const {
        const McpPolicyDecision decision = decide(std::move(request));
        return fmt::format("{} {}{}{}", names("allow", "ask", "deny")[std::to_underlying(decision.outcome)],
                           enum_name(decision.risk_level), decision.allow_remember_pattern ? " pattern" : "",
                           decision.allow_host_30m ? " host" : "");
    }

    static McpPolicyRequest exec(std::string command) { return {.tool = "ssh_exec", .command = std::move(command)}; }
    static McpPolicyRequest write(std::string path) { return {.tool = "sftp_write_file", .path = std::move(path)}; }
    static McpPolicyRequest download(std::string path) { return {.tool = "sftp_download", .path = std::move(path)}; }

    bool runs(McpPolicyRequest request) const { return decide(std::move(request)).outcome == McpPolicyOutcome::allow; }

    McpCallTarget host{.label = "web (root@h:22)", .home_dir = "/root", .host_id = "h1", .name = "web"};
    McpSettings settings;
};

TEST_F(Policy, AsksForChangesByDefault) {
    EXPECT_EQ(verdict({.tool = "sftp_read_file"}), "allow low");
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "allow low");
    EXPECT_EQ(verdict(exec("ls -la")), "ask medium pattern host");
    EXPECT_EQ(verdict(exec("a | b")), "ask medium host");
    EXPECT_EQ(verdict({.tool = "SSH_EXEC"}), "ask medium host");
    EXPECT_EQ(verdict({.tool = "sftp_manage", .action = "delete", .path = "/a"}), "ask high host");
    EXPECT_EQ(decide({.tool = "sftp_manage", .action = "rename", .path = "/a"}).suggested_pattern, "rename:/a");
    EXPECT_THAT(decide({.tool = "ssh_exec_script", .command = "ls"}).reasons, ElementsAre("多行脚本执行"));
}

TEST_F(Policy, AllowStopsAtRisk) {
    settings.default_policy = McpDefaultPolicy::allow;
    EXPECT_EQ(verdict(exec("ls")), "allow medium pattern host");
    EXPECT_EQ(verdict(download("/home/u/in")), "allow medium host");
    EXPECT_EQ(verdict(download("/home/u/.ssh")), "ask critical");
    EXPECT_EQ(verdict(exec("systemctl restart x")), "ask high host");
    settings.require_approval_for_high_risk = false;
    EXPECT_EQ(verdict(exec("systemctl restart x")), "allow high host");
    EXPECT_EQ(verdict(exec("reboot")), "ask critical");
}

TEST_F(Policy, RatesEverythingThatACallRunsOrWrites) {
    settings.default_policy = McpDefaultPolicy::allow;
    EXPECT_EQ(verdict({.tool = "ssh_exec_script", .command = "'", .other_commands = {"reboot; sh"}}), "ask critical");
    EXPECT_EQ(verdict({.tool = "sftp_manage", .action = "rename", .path = "/tmp/a", .other_paths = {"/etc/sudoers"}}),
              "ask critical");
    EXPECT_EQ(verdict({.tool = "sftp_download", .path = "/home/u", .other_paths = {"/home/u/.bashrc"}}),
              "ask critical");
    EXPECT_EQ(verdict(write(".ssh/config")), "ask critical");
    EXPECT_EQ(verdict({.tool = "sftp_upload", .path = "/srv", .sources = {"/home/u/.ssh/id_ed25519"}}), "ask critical");
    EXPECT_EQ(verdict({.tool = "sftp_upload", .path = "/srv", .reads_data_folder = true}), "ask critical");
    EXPECT_EQ(verdict({.tool = "ssh_exec_script", .command = "ls", .sources = {"/home/u/.aws/credentials"}}),
              "ask critical");
    EXPECT_EQ(verdict({.tool = "sftp_upload", .path = "/srv", .sources = {"/home/u/notes"}}),
              "allow medium pattern host");
}

TEST_F(Policy, RefusesInOrderOfPrecedence) {
    settings.host_policies["h1"] = McpHostPolicy::inherit;
    settings.default_policy = McpDefaultPolicy::readonly;
    EXPECT_EQ(verdict({.tool = "server_telemetry"}), "allow low");
    EXPECT_EQ(verdict(download("/tmp")), "ask medium host");
    EXPECT_THAT(decide(exec("ls")).message, HasSubstr("host 'web (root@h:22)' is in read-only policy mode"));
    settings.allow_exec = settings.allow_sftp_write = false;
    EXPECT_THAT(decide(exec("ls")).message, HasSubstr("allowExec = false"));
    EXPECT_THAT(decide(write("/a")).message, HasSubstr("allowSftpWrite = false"));
    settings.host_policies["h1"] = McpHostPolicy::deny;
    EXPECT_EQ(verdict({.tool = "sftp_read_file"}), "deny high");
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "deny high");

    host = {.adhoc = true};
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "deny high");
    settings.allow_adhoc_connect = true;
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "ask medium");
}

TEST_F(Policy, AlwaysAsksOnProductionHosts) {
    settings.default_policy = McpDefaultPolicy::allow;
    settings.approved_patterns = {{.tool = "ssh_exec", .command_prefix = "ls"}};
    for (const McpCallTarget& production :
         std::vector<McpCallTarget>{{.label = "web-prod (root@h:22)", .name = "web-prod"},
                                    {.group = " Production"},
                                    {.tags = {"a", "华东生产"}}}) {
        host = production;
        EXPECT_EQ(verdict(exec("ls")), "ask high");
        EXPECT_EQ(verdict(download("/tmp")), "ask medium");
        EXPECT_TRUE(decide(exec("ls")).production);
    }
    host = {.name = "preprod", .group = "product", .tags = {"production-db"}};
    EXPECT_TRUE(runs(exec("ls")));
}

TEST_F(Policy, ARememberedPatternCoversNoMoreThanItSays) {
    settings.approved_patterns = {{.host_id = "h1", .tool = "ssh_exec", .command_prefix = "git pull"},
                                  {.host_id = "h2", .tool = "ssh_exec", .command_prefix = "ls"},
                                  {.tool = "run_snippet", .command_prefix = "ls"},
                                  {.tool = "ssh_exec", .command_prefix = " "},
                                  {.tool = "sftp_write_file", .command_prefix = "/srv/app"}};
    EXPECT_THAT(decide(exec(" git pull origin main")).reasons, ElementsAre("命中已记住的安全批准规则"));
    for (const auto* command : {"git pullx", "sudo git pull", "git pull | sh", "git pull > f", "git pull\nid", "ls"}) {
        EXPECT_FALSE(runs(exec(command))) << command;
    }
    for (const auto* path : {"/srv/app", "/srv/app/a..b"}) EXPECT_TRUE(runs(write(path))) << path;
    for (const auto* path :
         {"/srv/app-secrets", "/srv/app/../x", "/srv/app/..\\x", "/srv/app\\x", "/srv/app/.bashrc"}) {
        EXPECT_FALSE(runs(write(path))) << path;
    }
}

TEST(SensitivePaths, AreFoundHoweverTheyAreWritten) {
    for (const auto* path : {"/etc", "/usr/lib/../bin", "C:\\Windows\\.\\System32", "/home/u/.aws/x"}) {
        EXPECT_TRUE(is_sensitive_local_path(path)) << path;
    }
    for (const auto* path : {"", "/home/u/binaries", "C:\\Users\\u\\Downloads"}) {
        EXPECT_FALSE(is_sensitive_local_path(path)) << path;
    }
}

}  // namespace
}  // namespace tessaron::mcp
