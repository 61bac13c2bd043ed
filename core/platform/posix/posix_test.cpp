// What only this system has: permission bits, links, signals, the XDG folders and the session bus.
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <thread>

#include "platform/key_store.h"
#include "platform/posix/account.h"
#include "platform/posix/tcp_table.h"
#include "platform/pseudo_terminal.h"
#include "platform/ssh_agent.h"
#include "platform/testing/peers.h"
#include "platform/testing/screen.h"

namespace tessaron::platform {
namespace {

using namespace fixtures;
using namespace std::chrono_literals;
using Posix = InFolder;

TEST_F(Posix, PrivateThingsAreBornPrivate) {
    EXPECT_TRUE(create_folders(folder / "a/b", Access::owner_only));
    EXPECT_EQ(file_status(folder / "a")->permissions, 0700U);
    EXPECT_EQ(File::open(folder / "key", OpenMode::create_new, {.access = Access::owner_only})->status()->permissions,
              0600U);
}

TEST_F(Posix, LinksAndFifosLeadNowhereUnasked) {
    const Path target = write("real/file", "safe");
    std::filesystem::create_symlink(target, folder / "link");
    std::filesystem::create_symlink(folder / "real", folder / "door");
    EXPECT_FALSE(File::open(folder / "link", OpenMode::overwrite, {.links = Links::no_follow}));
    EXPECT_TRUE(file_status(folder / "link", Links::no_follow)->is_symlink());
    EXPECT_TRUE(remove_tree(folder / "door/"));
    EXPECT_EQ(read_file(folder / "link"), "safe");

    // Neither has an end to read to, so neither is read, bounded or not.
    ::mkfifo((folder / "fifo").c_str(), 0600);
    EXPECT_THAT(read_file(folder / "fifo"), FailsWith(std::errc::invalid_argument));
    EXPECT_THAT(read_file("/dev/zero"), FailsWith(std::errc::invalid_argument));
}

TEST_F(Posix, ATreeIsRemovedWithItsLinksButNothingTheyLeadTo) {
    const Path outside = write("outside/keep", "safe").parent_path();
    write("tree/a/b/c/file", "x");
    write("tree/a/.hidden", "x");
    std::filesystem::create_symlink(outside, folder / "tree/a/b/to-folder");
    std::filesystem::create_symlink(outside / "keep", folder / "tree/to-file");
    ::mkfifo((folder / "tree/a/fifo").c_str(), 0600);
    EXPECT_TRUE(remove_tree(folder / "tree"));
    EXPECT_FALSE(file_status(folder / "tree", Links::no_follow));
    EXPECT_EQ(read_file(outside / "keep"), "safe");
    EXPECT_THAT(remove_tree(folder / "tree"), FailsWith(std::errc::no_such_file_or_directory));
}

// An account whose own group is the user's is in it without being listed as a member: the group is then not the
// user's alone. Every account here is the one such account of its own group to itself, and another's to the others.
TEST(PosixAccounts, AnAccountWhoseOwnGroupItIsCountsAsInIt) {
    const passwd* someone = ::getpwuid(0);
    ASSERT_NE(someone, nullptr);
    const unsigned group = someone->pw_gid;
    const std::string name = someone->pw_name;
    EXPECT_TRUE(posix::group_is_anothers_primary(group, name + "-not"));
    EXPECT_TRUE(posix::group_is_anothers_primary(group, "")) << "nobody's name is empty";
    // No account has a group of the largest number but one, which the system keeps for none.
    EXPECT_FALSE(posix::group_is_anothers_primary(0xfffffffeU, name));
}

// What is made, renamed and removed in an open folder stays in the folder that was opened, though its path leads to
// another by then, as where a folder on the way was renamed and a link put in its place.
TEST_F(Posix, AnOpenFolderKeepsItsEntriesWhereverItsPathLeads) {
    ASSERT_TRUE(create_folders(folder / "opened"));
    const Path elsewhere = write("elsewhere/file", "not to be touched");
    const auto opened = Folder::open(folder / "opened");
    ASSERT_TRUE(opened);
    std::filesystem::rename(folder / "opened", folder / "moved");
    std::filesystem::create_symlink(folder / "elsewhere", folder / "opened");

    ASSERT_TRUE(opened->open_file("new", OpenMode::create_new)->write("written"));
    EXPECT_TRUE(opened->rename_entry("new", "file", true));
    EXPECT_EQ(read_file(folder / "moved/file"), "written");
    EXPECT_EQ(read_file(folder / "elsewhere/file"), "not to be touched");
    ASSERT_TRUE(opened->open_file("other", OpenMode::create_new));
    EXPECT_THAT(opened->rename_entry("other", "file", false), FailsWith(std::errc::file_exists));
    EXPECT_TRUE(opened->remove_entry("other"));
    EXPECT_TRUE(opened->sync());
    EXPECT_FALSE(file_status(folder / "moved/other"));
    EXPECT_THAT(opened->rename_entry("file", "../file", true), FailsWith(std::errc::invalid_argument));
    EXPECT_THAT(opened->remove_entry(".."), FailsWith(std::errc::invalid_argument));
    EXPECT_EQ(list_folder(folder / "elsewhere")->size(), 1);
}

TEST_F(Posix, UserFoldersFollowTheDesktopsList) {
    const ScopedVariable home("HOME", folder.native());
    const ScopedVariable config("XDG_CONFIG_HOME", "not/absolute");
    write(".config/user-dirs.dirs",
          "# XDG_DESKTOP_DIR=\"/no\"\nXDG_DOWNLOAD_DIR=\"$HOME/下载 2\"\nXDG_DOCUMENTS_DIR=\"/d\"\n");
    EXPECT_EQ(known_folder(KnownFolder::downloads), folder / "下载 2");
    EXPECT_EQ(known_folder(KnownFolder::documents), "/d");
    EXPECT_EQ(known_folder(KnownFolder::desktop), folder / "Desktop");
}

TEST_F(Posix, AShellInheritsNoDescriptorAndNoIgnoredSignal) {
    ignore_broken_pipes();
    const Handle inheritable(::open("/dev/null", O_RDONLY));
    const auto terminal =
        start_on_terminal({"/bin/sh", {"-c", "ls -m /proc/$$/fd; sh -c 'kill -PIPE $$'; echo $? end"}}, folder, {})
            .value();
    EXPECT_EQ(read_until(terminal.output, " end"), "0, 1, 2\r\n141");
}

TEST_F(Posix, AShellThatIgnoresTheHangUpIsKilledAndItsJobsEndToo) {
    const char* script = "set -m; sleep 600 & trap '' HUP; echo $! started; exec sleep 600";
    auto terminal = start_on_terminal({"/bin/sh", {"-c", script}}, folder, {}).value();
    const std::string job = std::to_string(std::stoi(read_until(terminal.output, " started").value()));
    const std::uint32_t shell = terminal.process->id();
    terminal = {};
    EXPECT_FALSE(is_process_alive(shell));
    // An orphan stays in the process table until init reaps it, but has no command line by then.
    const auto is_running = [&] { return !read_file("/proc/" + job + "/cmdline").value_or("").empty(); };
    for (auto waited = 0ms; is_running() && waited < patience; waited += 5ms) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(is_running());
}

TEST(SecretService, AnAbsentOrSilentBusIsUnavailable) {
    const auto silent = listen_as_agent([](const Stream& client) {
        std::string ignored(1024, '\0');
        (void)client.read_exactly(ignored, patience);
    });
    for (const std::string& address :
         {std::string("disabled:"), "unix:path=" + *environment_variable("SSH_AUTH_SOCK")}) {
        const ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", address);
        EXPECT_EQ(protect_secret("secret", "label", 200ms), std::unexpected(KeyStoreError::unavailable));
    }
    // On a busy machine the time can be up before the listener has had its caller.
    (void)connect_agent_stream();
}

TEST(PosixLimits, TakesAllTheFilesItMayOpen) {
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    lowered.rlim_cur = std::min<rlim_t>(before.rlim_max, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    raise_open_file_limit();
    rlimit after{};
    ::getrlimit(RLIMIT_NOFILE, &after);
    ::setrlimit(RLIMIT_NOFILE, &before);
    EXPECT_EQ(after.rlim_cur, before.rlim_max);
}

TEST(PosixTcpTable, AnyListenerOfAnotherUserThatTakesTheConnectionCounts) {
    using enum ListenerOwner;
    constexpr std::uint32_t me = 1000;
    // Lines as the kernel writes them: the address in 32-bit words of the machine's order, then the port, in hex.
    const auto row = [](std::string_view local, std::string_view state, int uid) {
        return "   0: " + std::string(local) + ":4AB2 00000000:0000 " + std::string(state) +
               " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) + "        0 1 1\n";
    };
    const std::string header = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid\n";
    const std::string v4_loopback = "0100007F", v4_any = "00000000", v4_other = "0200007F";
    const std::string v6_any(32, '0'), v6_loopback = std::string(24, '0') + "01000000";
    const std::string v6_mapped = std::string(16, '0') + "FFFF0000" + v4_loopback;
    const posix::TableAddress ip4{{127, 0, 0, 1}, false};
    posix::TableAddress ip6{};
    ip6.bytes[15] = 1;
    ip6.is_v6 = true;

    struct Case {
        std::string v4_table, v6_table;
        const posix::TableAddress& address;
        ListenerOwner owner;
    };
    const Case cases[] = {
        {header + row(v4_loopback, "0A", me), header, ip4, calling_user},
        {header + row(v4_loopback, "0A", 1001), "", ip4, other_user},
        {row(v4_any, "0A", 0), "", ip4, other_user},
        {row(v4_loopback, "0A", me) + row(v4_any, "0A", 1001), "", ip4, other_user},
        {row(v4_any, "0A", 1001) + row(v4_loopback, "0A", me), "", ip4, other_user},
        {row(v4_loopback, "0A", me), row(v6_any, "0A", 1001), ip4, other_user},
        {row(v4_other, "0A", 1001), "", ip4, nobody},
        {row(v4_loopback, "01", 1001), "", ip4, nobody},
        {row(v4_loopback, "0A", 1001), "", ip6, nobody},
        {"", row(v6_any, "0A", 1001), ip6, other_user},
        {"", row(v6_loopback, "0A", me), ip6, calling_user},
        {"", row(v6_loopback, "0A", 1001), ip4, nobody},
        {"", row(v6_mapped, "0A", 1001), ip4, other_user},
        {"garbage\n\n" + row(v4_loopback, "0A", me), "", ip4, calling_user},
        {row(v4_loopback, "0A", me) + "   1: 0100007F:XYZ 00000000:0000 0A 0 0 0 1000\n", "", ip4, other_user},
    };
    for (const Case& test : cases) {
        auto sockets = posix::listening_in_table(test.v4_table, false);
        const auto more = posix::listening_in_table(test.v6_table, true);
        sockets.insert(sockets.end(), more.begin(), more.end());
        EXPECT_EQ(posix::owner_among(sockets, test.address, 0x4AB2, me), test.owner) << test.v4_table << test.v6_table;
    }
    EXPECT_EQ(posix::owner_among(posix::listening_in_table(row(v4_loopback, "0A", 1001), false), ip4, 0x4AB3, me),
              nobody);
}

TEST(PosixTcpTable, TheSocketThatHoldsAConnectionIsFoundByBothItsEnds) {
    // The far end of a connection from 127.0.0.1:0x9C40 to the listener's port 0x4AB2.
    const auto row = [](std::string_view local, std::string_view remote, std::string_view state, int uid) {
        return "   0: " + std::string(local) + ":4AB2 " + std::string(remote) + ":9C40 " + std::string(state) +
               " 00000000:00000000 00:00000000 00000000  " + std::to_string(uid) + "        0 1 1\n";
    };
    const std::string header = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid\n";
    const std::string loopback = "0100007F", other = "0200007F", any = "00000000";
    const std::string mapped = std::string(16, '0') + "FFFF0000" + loopback;
    const posix::TableAddress ip4{{127, 0, 0, 1}, false};
    const auto uid = [&](const std::string& table, bool v6) -> std::optional<std::uint32_t> {
        const auto found = posix::connection_in_table(table, v6, ip4, 0x4AB2, ip4, 0x9C40);
        if (!found) return std::nullopt;
        return found->readable ? std::optional(found->uid) : std::optional<std::uint32_t>(0xFFFFFFFF);
    };
    // A listener of another on the port, even on every address, is not the socket that took the connection.
    EXPECT_EQ(uid(header + row(any, any, "0A", 1001) + row(loopback, loopback, "01", 1000), false), 1000U);
    EXPECT_EQ(
        uid(header + row(std::string(32, '0'), std::string(32, '0'), "0A", 1001) + row(mapped, mapped, "01", 1000),
            true),
        1000U);
    EXPECT_EQ(uid(row(loopback, other, "01", 1000), false), std::nullopt);
    EXPECT_EQ(uid(row(other, loopback, "01", 1000), false), std::nullopt);
    EXPECT_EQ(uid(row(loopback, loopback, "0A", 1000), false), std::nullopt);
    EXPECT_EQ(uid("   1: 0100007F:XYZ 0100007F:9C40 01 0 0 0 1000\n", false), 0xFFFFFFFFU);
}

}  // namespace
}  // namespace tessaron::platform
