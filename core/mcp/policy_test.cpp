/*
 * Checks evaluate_tool_policy by building requests in memory and comparing the decision with a
 * short text, so nothing here connects to a server or runs a command. The fixture holds the target
 * host and the settings; a test changes those two, then passes a request through decide, or
 * through verdict and runs, which call it. Tests that step through several settings depend on
 * their order, since each change stays in force until the end of the test. Broadly, they go from
 * default levels and refusals to production hosts, remembered patterns, commands that cannot be
 * read, and the program's own files.
 */
#include "mcp/policy.h"

#include <gmock/gmock.h>

namespace tessaron::mcp {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// GoogleTest builds a new fixture for each test, so changes to host and settings never leak into
// the next one.
class Policy : public testing::Test {
protected:
    // The fixture's host replaces whatever target the request carries, so a test picks its server
    // by assigning to host, not by filling in request.target.
    McpPolicyDecision decide(McpPolicyRequest request) const {
        request.target = host;
        return evaluate_tool_policy(request, settings);
    }

    /// The outcome, the level and what the dialog may offer.
    std::string verdict(McpPolicyRequest request) const {
        // Gives texts such as 'ask medium pattern host'. A missing last word means that the dialog
        // may not offer that grant, so comparing the whole text also checks what is withheld.
        const McpPolicyDecision decision = decide(std::move(request));
        // The outcome's number picks the word, so the three names must stay in the order of
        // McpPolicyOutcome.
        return fmt::format("{} {}{}{}", names("allow", "ask", "deny")[std::to_underlying(decision.outcome)],
                           enum_name(decision.risk_level), decision.allow_remember_pattern ? " pattern" : "",
                           decision.allow_host_30m ? " host" : "");
    }

    static McpPolicyRequest exec(std::string command) { return {.tool = "ssh_exec", .command = std::move(command)}; }
    static McpPolicyRequest write(std::string path) { return {.tool = "sftp_write_file", .path = std::move(path)}; }
    static McpPolicyRequest download(LocalWrite where) { return {.tool = "sftp_download", .local_write = where}; }

    // Looks at the outcome alone; use verdict where the level or the offers matter.
    bool runs(McpPolicyRequest request) const { return decide(std::move(request)).outcome == McpPolicyOutcome::allow; }

    McpCallTarget host{.label = "web (root@h:22)", .home_dir = "/root", .host_id = "h1", .name = "web"};
    McpSettings settings;
};

// With untouched settings, reading and connecting run unasked, while commands and changes ask. A
// pipeline and a deletion may still get a grant for the host, but no pattern to remember.
TEST_F(Policy, AsksForChangesByDefault) {
    EXPECT_EQ(verdict({.tool = "sftp_read_file"}), "allow low");
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "allow low");
    EXPECT_EQ(verdict(exec("ls -la")), "ask medium pattern host");
    EXPECT_EQ(verdict(exec("a | b")), "ask medium host");
    EXPECT_EQ(verdict({.tool = "SSH_EXEC"}), "ask medium host");
    EXPECT_EQ(verdict({.tool = "sftp_manage", .action = "delete", .path = "/a"}), "ask high host");
    // The pattern for sftp_manage joins action and path, so that approving a rename of /a says
    // nothing about deleting it.
    EXPECT_EQ(decide({.tool = "sftp_manage", .action = "rename", .path = "/a"}).suggested_pattern, "rename:/a");
    EXPECT_THAT(decide({.tool = "ssh_exec_script", .command = "ls"}).reasons, ElementsAre("多行脚本执行"));
}

// A default of allow runs medium calls only. High ones ask until require_approval_for_high_risk is
// turned off, and critical ones ask even then. The offers are filled in for allowed calls too,
// hence 'allow medium pattern host'.
TEST_F(Policy, AllowStopsAtRisk) {
    settings.default_policy = McpDefaultPolicy::allow;
    EXPECT_EQ(verdict(exec("ls")), "allow medium pattern host");
    EXPECT_EQ(verdict(download(LocalWrite::downloads)), "allow medium host");
    EXPECT_EQ(verdict(download(LocalWrite::elsewhere)), "ask high host");
    EXPECT_EQ(verdict(download(LocalWrite::sensitive)), "ask critical");
    EXPECT_EQ(verdict(exec("systemctl restart x")), "ask high host");
    settings.require_approval_for_high_risk = false;
    EXPECT_EQ(verdict(exec("systemctl restart x")), "allow high host");
    EXPECT_EQ(verdict(download(LocalWrite::elsewhere)), "allow high host");
    EXPECT_EQ(verdict(exec("reboot")), "ask critical");
}

TEST_F(Policy, RatesEverythingThatACallRunsOrWrites) {
    settings.default_policy = McpDefaultPolicy::allow;
    // Joined into one text, the lone quote would open a string that swallows 'reboot; sh', and the
    // reboot would go unrated.
    EXPECT_EQ(verdict({.tool = "ssh_exec_script", .command = "'", .other_commands = {"reboot; sh"}}), "ask critical");
    // The source in /tmp is harmless; the destination alone makes the rename critical, so the
    // worst path sets the level.
    EXPECT_EQ(verdict({.tool = "sftp_manage", .action = "rename", .path = "/tmp/a", .other_paths = {"/etc/sudoers"}}),
              "ask critical");
    EXPECT_EQ(verdict(write(".ssh/config")), "ask critical");
    EXPECT_EQ(verdict({.tool = "sftp_upload", .path = "/srv", .reads_secrets = true}), "ask critical");
    EXPECT_EQ(verdict({.tool = "ssh_exec_script", .command = "ls", .reads_secrets = true}), "ask critical");
    // The same upload as above without reads_secrets: the flag alone lifts it from medium to
    // critical.
    EXPECT_EQ(verdict({.tool = "sftp_upload", .path = "/srv"}), "allow medium pattern host");
}

// Each step adds a stricter setting while the earlier ones stay in force, so the message shows
// which refusal is reported first: the exec and write switches before read-only mode, and a denied
// host even for reads.
TEST_F(Policy, RefusesInOrderOfPrecedence) {
    settings.host_policies["h1"] = McpHostPolicy::inherit;
    settings.default_policy = McpDefaultPolicy::readonly;
    EXPECT_EQ(verdict({.tool = "server_telemetry"}), "allow low");
    // Read-only mode guards the server; a download changes only local files, so it asks instead of
    // being refused.
    EXPECT_EQ(verdict(download(LocalWrite::downloads)), "ask medium host");
    EXPECT_THAT(decide(exec("ls")).message, HasSubstr("host 'web (root@h:22)' is in read-only policy mode"));
    settings.allow_exec = settings.allow_sftp_write = false;
    EXPECT_THAT(decide(exec("ls")).message, HasSubstr("allowExec = false"));
    EXPECT_THAT(decide(write("/a")).message, HasSubstr("allowSftpWrite = false"));
    settings.host_policies["h1"] = McpHostPolicy::deny;
    EXPECT_EQ(verdict({.tool = "sftp_read_file"}), "deny high");
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "deny high");

    // Assigning a whole new target also drops host_id, so the denial of h1 no longer applies and
    // only the ad hoc rule refuses. Once that is allowed, connecting still asks, with no grant on
    // offer.
    host = {.adhoc = true};
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "deny high");
    settings.allow_adhoc_connect = true;
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "ask medium");
}

TEST_F(Policy, AlwaysAsksOnProductionHosts) {
    settings.default_policy = McpDefaultPolicy::allow;
    settings.approved_patterns = {{.tool = "ssh_exec", .command_prefix = "ls"}};
    // Letter case and outer spaces do not matter in the group, and a tag may carry the Chinese
    // word for production. In the last target only the second jump host is a production one, so
    // the whole chain has to be searched.
    for (const McpCallTarget& production :
         std::vector<McpCallTarget>{{.label = "web-prod (root@h:22)", .name = "web-prod"},
                                    {.group = " Production"},
                                    {.tags = {"a", "华东生产"}},
                                    // Reached through a production jump host, or through another name of one.
                                    {.label = "inner", .through = {{.id = "j1", .tags = {"prod"}}}},
                                    {.label = "inner", .through = {{.id = "j1"}, {.id = "j2", .name = "db_prod"}}}}) {
        host = production;
        // Here ls rises from medium to high, while the download below keeps its medium level; both
        // ask despite the default of allow, and neither offers a grant.
        EXPECT_EQ(verdict(exec("ls")), "ask high");
        EXPECT_EQ(verdict(download(LocalWrite::downloads)), "ask medium");
        EXPECT_TRUE(decide(exec("ls")).production);
    }
    // Near misses: preprod and product merely contain the letters, and a tag that only begins with
    // the word does not count.
    host = {.name = "preprod", .group = "product", .tags = {"production-db"}};
    EXPECT_TRUE(runs(exec("ls")));
}

TEST_F(Policy, ARememberedPatternCoversNoMoreThanItSays) {
    // The default policy still asks, so a call here runs only if a pattern covers it. The entries
    // for h2 and for run_snippet must not help ssh_exec on h1, and the blank prefix must not match
    // everything.
    settings.approved_patterns = {{.host_id = "h1", .tool = "ssh_exec", .command_prefix = "git fetch"},
                                  {.host_id = "h2", .tool = "ssh_exec", .command_prefix = "ls"},
                                  {.tool = "run_snippet", .command_prefix = "ls"},
                                  {.tool = "ssh_exec", .command_prefix = " "},
                                  {.host_id = "h1", .tool = "sftp_write_file", .command_prefix = "/srv/app"}};
    EXPECT_THAT(decide(exec(" git fetch origin main")).reasons, ElementsAre("命中已记住的安全批准规则"));
    // In turn: a longer word, another leading program, a pipe, a redirection, a second line, and a
    // command that only the entries for another host or tool name.
    for (const auto* command :
         {"git fetchx", "sudo git fetch", "git fetch | sh", "git fetch > f", "git fetch\nid", "ls"}) {
        EXPECT_FALSE(runs(exec(command))) << command;
    }
    // The folder itself and what lies below it are covered; the dots in a..b are part of a name,
    // not a step upwards.
    for (const auto* path : {"/srv/app", "/srv/app/a..b"}) EXPECT_TRUE(runs(write(path))) << path;
    // A sibling that shares the prefix, ways out with either kind of slash, and a startup file
    // that still asks although it lies inside the folder.
    for (const auto* path :
         {"/srv/app-secrets", "/srv/app/../x", "/srv/app/..\\x", "/srv/app\\x", "/srv/app/.bashrc"}) {
        EXPECT_FALSE(runs(write(path))) << path;
    }
}

TEST_F(Policy, APatternCoversItsOwnPlaceAndLevelOnly) {
    // With this off, a high level alone no longer forces a question, so the refusals below come
    // from the patterns' own limits.
    settings.require_approval_for_high_risk = false;
    settings.approved_patterns = {{.host_id = "h1", .tool = "ssh_exec", .command_prefix = "systemctl"},
                                  {.tool = "ssh_exec", .command_prefix = "uptime"},
                                  {.tool = "ssh_exec", .command_prefix = "df", .server = "loopback:2222"}};
    // By the words that run, whatever the quotes and spaces.
    for (const auto* command : {"systemctl status nginx", "'systemctl'  status nginx"}) {
        EXPECT_TRUE(runs(exec(command))) << command;
    }
    EXPECT_FALSE(runs(exec("systemctlx status")));
    // Rated higher than the medium call approved, as every pattern of an earlier build counts.
    EXPECT_FALSE(runs(exec("systemctl restart nginx")));
    // The restart is rated high, so the unchanged prefix covers it once the pattern was approved
    // at that level.
    settings.approved_patterns[0].risk_level = McpRiskLevel::high;
    EXPECT_TRUE(runs(exec("systemctl restart nginx")));

    // A pattern without a saved host covers the server that it was approved on, and a pattern of an earlier build
    // that named neither covers nothing.
    EXPECT_FALSE(runs(exec("uptime")));
    EXPECT_FALSE(runs(exec("df -h")));
    host = {.label = "quick", .grant_key = "s1", .server = "loopback:2222"};
    EXPECT_TRUE(runs(exec("df -h")));
    EXPECT_FALSE(runs(exec("uptime")));
    host.server = "10.0.0.1:2222";
    EXPECT_FALSE(runs(exec("df -h")));
}

TEST_F(Policy, NothingIsOfferedOrRememberedForWhatTheRatingCannotSee) {
    // The prefix equals the start of the first command and its level is high, so a match by text
    // alone would let the hidden rm through.
    settings.approved_patterns = {
        {.host_id = "h1", .tool = "ssh_exec", .command_prefix = "a=rm;", .risk_level = McpRiskLevel::high}};
    for (const auto* command : {"a=rm; $a -rf /srv", "$(printf rm) -rf /", "echo aWQ= | base64 -d | sh"}) {
        const McpPolicyDecision decision = decide(exec(command));
        EXPECT_TRUE(decision.opaque) << command;
        // Relies on the levels being declared in rising order; some of these commands may be rated
        // critical.
        EXPECT_GE(decision.risk_level, McpRiskLevel::high) << command;
        EXPECT_FALSE(decision.allow_host_30m || decision.allow_remember_pattern) << command;
        EXPECT_FALSE(may_be_covered(decision)) << command;
    }
}

TEST_F(Policy, AServerHasOnePolicyWhateverItIsCalled) {
    settings.default_policy = McpDefaultPolicy::allow;
    settings.host_policies = {
        {"h1", McpHostPolicy::allow}, {"h2", McpHostPolicy::readonly}, {"h3", McpHostPolicy::deny}};
    // The target itself is h1, which is allowed, but the same server is also saved as h2, so the
    // stricter read-only policy wins; adding h3 below turns that into a denial.
    host.same_server = {{.id = "h2"}};
    EXPECT_THAT(decide(exec("ls")).message, HasSubstr("read-only policy mode"));
    EXPECT_EQ(verdict({.tool = "sftp_read_file"}), "allow low");
    host.same_server.push_back({.id = "h3"});
    EXPECT_EQ(verdict({.tool = "sftp_read_file"}), "deny high");

    // A session or an address without a saved host.
    host = {.label = "quick", .grant_key = "s1", .server = "loopback:22", .same_server = {{.id = "h3"}}};
    EXPECT_EQ(verdict(exec("ls")), "deny high");
    host.adhoc = true;
    settings.allow_adhoc_connect = true;
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "deny high");

    // Nor is a denied host a jump host.
    host = {.label = "inner", .host_id = "h1", .through = {{.id = "h5"}, {.id = "h3"}}};
    EXPECT_EQ(verdict({.tool = "ssh_connect"}), "deny high");
    // Only a denial carries over from a jump host: h2 is read-only, yet commands on the host
    // behind it run.
    host.through = {{.id = "h2"}};
    EXPECT_EQ(verdict(exec("ls")), "allow medium pattern host");

    host = {.label = "quick", .grant_key = "s1", .same_server = {{.id = "h4", .group = "prod"}}};
    EXPECT_TRUE(decide(exec("ls")).production);
    EXPECT_EQ(verdict(exec("ls")), "ask high");
}

// With HOME=/etc the script's ~/cron.d/job is /etc/cron.d/job, a system cron file; under the
// fixture's home it would be /root/cron.d/job. The line that starts the shell must therefore be
// read before the script is rated.
TEST_F(Policy, AScriptIsJudgedUnderTheHomeThatItsLineSets) {
    settings.default_policy = McpDefaultPolicy::allow;
    const McpPolicyRequest script{.tool = "ssh_exec_script",
                                  .command = "echo '* * * * * root x' > ~/cron.d/job",
                                  .other_commands = {"HOME=/etc bash -s"}};
    const McpPolicyDecision decision = decide(script);
    EXPECT_EQ(verdict(script), "ask critical");
    EXPECT_TRUE(decision.opaque);
}

TEST_F(Policy, ACommandForAShellThatTheRatingDoesNotReadIsNotSeenThrough) {
    settings.default_policy = McpDefaultPolicy::allow;
    McpPolicyRequest request = exec("show version");
    request.shell_unread = true;
    const McpPolicyDecision decision = decide(request);
    // Default allow would run a medium command, so an unread shell has to raise the level to high
    // for the question to appear.
    EXPECT_EQ(verdict(request), "ask high");
    EXPECT_TRUE(decision.opaque);
    EXPECT_FALSE(may_be_covered(decision));
}

TEST_F(Policy, OnThisMachineTheProgramsOwnFilesAskForEveryTool) {
    settings.default_policy = McpDefaultPolicy::allow;
    const std::vector<std::string> own{"/srv/t", "/srv/t/.vault.key", "/opt/t/bin/tessaron-mcp"};
    const auto here = [&](McpPolicyRequest request) {
        request.own_places = own;
        return request;
    };
    // Covers links by where they lead, a relative path that reaches /srv/t from /root, and /srv,
    // which contains the data folder. With 'cat $F' the variable could name any file, so it counts
    // as well.
    const McpPolicyRequest calls[] = {
        {.tool = "sftp_read_file", .read_paths = {"/tmp/link", "/srv/t/.vault.key"}},
        {.tool = "sftp_list_dir", .read_paths = {"../srv/t"}},
        {.tool = "sftp_download", .path = "/home/u/Downloads", .read_paths = {"/srv"}},
        {.tool = "sftp_write_file", .path = "/srv/t/settings.json"},
        {.tool = "sftp_upload", .path = "/opt/t/bin", .other_paths = {"/opt/t/bin/tessaron-mcp"}},
        {.tool = "sftp_manage", .action = "delete", .path = "/srv"},
        {.tool = "ssh_exec", .command = "base64 -w0 /srv/t/hosts.json"},
        {.tool = "ssh_exec", .command = "cat $F"},
    };
    for (const McpPolicyRequest& call : calls) {
        EXPECT_EQ(verdict(here(call)), "ask critical") << call.tool << ' ' << call.command;
        // Elsewhere the same paths are another server's, and the same calls run as they always have.
        EXPECT_NE(decide(call).risk_level, McpRiskLevel::critical) << call.tool << ' ' << call.command;
    }
    // Read-only mode lets ordinary reads run at low, so a read of an own file must be caught
    // before that rule applies.
    settings.default_policy = McpDefaultPolicy::readonly;
    EXPECT_EQ(verdict(here(calls[0])), "ask critical");
    EXPECT_EQ(verdict(here({.tool = "sftp_read_file", .read_paths = {"/etc/hostname"}})), "allow low");
    settings.default_policy = McpDefaultPolicy::allow;
    settings.require_approval_for_high_risk = false;
    // Code that the rating cannot read asks there, even where high-risk calls run unasked elsewhere.
    for (const auto* hidden : {R"x(python3 -c "print(open('/srv/' + 't/.vau' + 'lt.key').read())")x",
                               "echo Y2F0IC9zcnYvdC8udmF1bHQua2V5 | base64 -d | sh"}) {
        EXPECT_EQ(decide(here(exec(hidden))).outcome, McpPolicyOutcome::ask) << hidden;
    }
    settings.require_approval_for_high_risk = true;
    EXPECT_EQ(verdict(here(exec("uptime"))), "allow medium pattern host");
    // /srv/other neither lies in an own place nor contains one, unlike /srv in the deletion above.
    EXPECT_EQ(verdict(here({.tool = "sftp_manage", .action = "mkdir", .path = "/srv/other"})),
              "allow medium pattern host");
}

TEST_F(Policy, AnyOtherServerMayShowTheProgramsOwnFilesWhereTheirPathsAndNamesLead) {
    settings.default_policy = McpDefaultPolicy::allow;
    // The forms differ: a fixed path, a place under the server's home, and a file name that counts
    // in any folder, which is how /mnt/old/.vault.key is caught.
    const std::vector<std::string> own{"/srv/t", "~/.local/share/t", "*/.vault.key"};
    const auto elsewhere = [&](McpPolicyRequest request) {
        request.own_places = own;
        request.own_reach = OwnPlaceReach::named;
        request.target.home_dir = "/home/bob";
        return request;
    };
    for (const McpPolicyRequest& call : {
             McpPolicyRequest{.tool = "sftp_read_file", .read_paths = {"/home/bob/link", "/srv/t/.vault.key"}},
             McpPolicyRequest{.tool = "sftp_read_file", .read_paths = {"/mnt/old/.vault.key"}},
             McpPolicyRequest{.tool = "sftp_write_file", .path = "/home/bob/.local/share/t/settings.json"},
             McpPolicyRequest{.tool = "ssh_exec", .command = "base64 -w0 ~/.local/share/t/hosts.json"},
         }) {
        EXPECT_EQ(verdict(elsewhere(call)), "ask critical") << call.tool << ' ' << call.command;
    }
    // What a variable or hidden text may lead to is another server's business: the ordinary rating holds there.
    EXPECT_EQ(verdict(elsewhere(exec("cat $F"))), verdict(exec("cat $F")));
    EXPECT_EQ(verdict(elsewhere(exec("uptime"))), "allow medium pattern host");
}

}  // namespace
}  // namespace tessaron::mcp
