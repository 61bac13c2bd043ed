/*
 * Runs literal probe outputs through parse_server_metrics and compares the snapshot with values
 * worked out by hand. Three fixtures stand for a BusyBox router, a Mac and a FreeBSD server, and
 * each mixes ordinary lines with awkward ones. Later tests reuse them for rates and for random
 * damage, so a changed number in a fixture can alter several expectations. Shorter texts cover
 * garbage, values that are no number and decimal commas, and the last test calls
 * parse_socket_table directly.
 */
#include "ops/metrics/parser.h"

#include <gmock/gmock.h>

#include <random>

#include "base/record.h"
#include "ops/metrics/readers.h"
#include "ops/metrics/saturating.h"

namespace tessaron::ops {
namespace {

using testing::AnyOf;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::FloatNear;
using testing::HasSubstr;
using testing::IsEmpty;

// The greeting stands before the first marker and must be ignored. The cores change their order
// between the two CPU samples, and cpu3 is only in the second.
constexpr std::string_view busybox = R"(a greeting from the profile
===META===
router
5.15.0
===UPTIME===
350735.47 234388.90
===LOAD===
1.5 x 2.5 1/389 12345
===CPU_S1===
cpu  100 0 50 800 25
cpu2 10 0 0 10
cpu10 0 0 0 0
===CPU_S2===
cpu  140 0 60 840 35
cpu10 5 0 0 0
cpu2 10 0 0 10
cpu3 1 1 1 1
===MEM===
MemTotal:  1000 kB
MemFree:    100 kB
Buffers:     50 kB
Cached:     200 kB
SReclaimable: 25 kB
SwapTotal:  512 kB
SwapFree:   500 kB
===NET===
Inter-|   Receive                                                |  Transmit
    lo: 9 9 0 0 0 0 0 0 9 9 0 0 0 0 0 0
  eth0:5000 9 0 0 0 0 0 0 700 9 0 0 0 0 0 0
  wlan0: 30 9 0 0 0 0 0 0 40 9 0 0 0 0 0 0
===TCP===
3
===DISK===
Filesystem 1024-blocks Used Available Capacity Mounted on
overlay 1000 250 750 - /
overlay 1000 250 750 25% /var/lib/docker/overlay2/x
tmpfs 64 0 64 0% /dev
proc 0 0 0 0% /proc
/dev/sda1 200 190 0 104% /mnt/USB Stick
===PS===
PID   USER     COMMAND
    1 root     init
)";

// The loopback row and the second en0 row, which repeats the counters for an IP address, must not
// add an interface or traffic.
constexpr std::string_view macos = R"(===META===
mini.local
23.4.0
arm64
macOS 14.4
===LOAD===
 1.25 1.5 1.75
===DARWIN_CPU===
CPU usage: 5.26% user, 10.52% sys, 84.21% idle
2
===DARWIN_MEM===
MEMSIZE:17179869184
Mach Virtual Memory Statistics: (page size of 16384 bytes)
Pages free:                               5000.
Pages active:                           200000.
Pages wired down:                       100000.
Pages occupied by compressor:            50000.
SWAP:total = 2048.00M  used = 1024.50M  free = 1023.50M  (encrypted)
===NET_BSD===
Name  Mtu   Network    Address           Ipkts Ierrs Ibytes Opkts Oerrs Obytes Coll
lo0   16384 <Link#1>                        10     0   1000    10     0   1000    0
utun0* 1380 <Link#9>                         3     0    300     4     0    400    0
en0   1500  <Link#4>   aa:bb:cc:00:11:22    70     0   7000    80     0   8000    0
en0   1500  192.0.2/24 192.0.2.7            70     -   7000    80     -   8000    -
===PS===
  321 me 12.5  1.5 /Applications/Some Editor.app
)";

// Has a page size of 0, a CACHE without a number and the additional Idrop column.
constexpr std::string_view freebsd = R"(===BSD_CPU_S1===
100 0 50 10 840
===BSD_CPU_S2===
120 0 55 10 915
===BSD_MEM===
PHYSMEM:4194304
PAGESIZE:0
FREE:100
INACTIVE:156
CACHE:
===NET_BSD===
Name Mtu  Network  Address           Ipkts Ierrs Idrop Ibytes Opkts Oerrs Obytes Coll
em0  1500 <Link#1> 08:00:27:00:11:22    70     0     1   7000    80     2   8000    0
)";

TEST(Metrics, ReadsBusyBox) {
    const auto read = parse_server_metrics(busybox, {}, 1000);
    // META has two lines only, so the other two fields show their defaults.
    EXPECT_THAT(std::tie(read.hostname, read.kernel, read.arch, read.os_name),
                FieldsAre("router", "5.15.0", "-", "Linux"));
    EXPECT_EQ(read.uptime_sec, 350735);
    // The "x" is dropped and a 0 fills the end.
    EXPECT_THAT(read.load_avg, ElementsAre(1.5, 2.5, 0));
    // Between the samples the columns grow by 40, 0, 10, 40 and 10, in all 100, of which 40 + 10
    // are busy.
    EXPECT_EQ(read.cpu_percent, 50);
    // cpu2 did not change and gives 0; cpu10 gained only busy time and gives 100. cpu3 has no
    // first sample and is left out.
    EXPECT_THAT(read.cpu_cores, ElementsAre(0, 100));
    // Used is 1000 - (100 + 50 + 200 + 25) = 625, cached is 200 + 25, and swap is 512 - 500.
    EXPECT_THAT(std::tie(read.mem_used_kb, read.mem_cached_kb, read.swap_used_kb), FieldsAre(625, 225, 12));
    // The sums are 5000 + 30 and 700 + 40, without lo. With an empty baseline there is no rate.
    EXPECT_THAT(std::tie(read.net_rx_total, read.net_tx_total, read.net_rx_bps), FieldsAre(5030, 740, 0));
    EXPECT_EQ(read.tcp_established, 3);
    // The "-" becomes 25 from 250 of 1000, while the reported 104 is kept and not cut to 100.
    EXPECT_THAT(read.disks, ElementsAre(FieldsAre("overlay", "/", 1000, 250, 750, 25),
                                        FieldsAre("/dev/sda1", "/mnt/USB Stick", 200, 190, 0, 104)));
    // These rows have three columns, fewer than a process needs.
    EXPECT_THAT(read.processes, IsEmpty());
}

TEST(Metrics, ReadsMacOs) {
    const auto read = parse_server_metrics(macos, {}, 1000);
    EXPECT_EQ(read.os_name, "macOS 14.4");
    // 100 - 84.21 idle gives 15.79. The line "2" below the usage yields two cores, both with the
    // overall value.
    EXPECT_THAT(read.cpu_cores, ElementsAre(FloatNear(15.79, 0.001), read.cpu_percent));
    // The page size of 16384 makes each of the 350000 used pages 16 kB, and 1024.50M is 1049088
    // kB.
    EXPECT_THAT(std::tie(read.mem_total_kb, read.mem_used_kb, read.swap_total_kb, read.swap_used_kb),
                FieldsAre(16777216, 350000 * 16, 2048 * 1024, 1049088));
    // Links are sorted by name, and utun0 has lost its "*".
    EXPECT_THAT(read.net_interfaces,
                ElementsAre(FieldsAre("en0", 0, 0, 7000, 8000), FieldsAre("utun0", 0, 0, 300, 400)));
    EXPECT_THAT(read.processes, ElementsAre(FieldsAre(321, "me", 12.5, 1.5, "/Applications/Some Editor.app")));
}

TEST(Metrics, ReadsFreeBsd) {
    const auto read = parse_server_metrics(freebsd, {}, 1000);
    // The columns grow by 20, 0, 5, 0 and 75, so 25 of 100 are busy.
    EXPECT_EQ(read.cpu_percent, 25);
    EXPECT_THAT(read.cpu_cores, IsEmpty());
    // 4194304 bytes are 4096 kB, less 256 free pages of 4 kB each.
    EXPECT_THAT(std::tie(read.mem_total_kb, read.mem_used_kb), FieldsAre(4096, 3072));
    EXPECT_THAT(read.net_interfaces, ElementsAre(FieldsAre("em0", 0, 0, 7000, 8000)));
}

TEST(Metrics, RatesSurviveResetCountersAndClocksThatJump) {
    // The sent counter falls from 900 to 700, which must give a rate of 0. wlan0 is not in the
    // baseline and adds nothing.
    const MetricsBaseline previous{{{"eth0", {.rx = 3000, .tx = 900}}}, 10'000};
    // 2000 bytes arrive in 2 s, then in 50 ms, then with a clock that went back 5 s; the last two
    // both count as 200 ms.
    for (const auto [now, rate] : {std::pair{12'000, 1000}, {10'050, 10'000}, {5000, 10'000}}) {
        const auto read = parse_server_metrics(busybox, previous, now);
        EXPECT_THAT(std::tie(read.net_rx_bps, read.net_tx_bps), FieldsAre(rate, 0)) << now;
    }
}

TEST(Metrics, GarbageGivesDefaults) {
    // Comparing the JSON covers all listed fields at once. The time passed below is 0 to match the
    // default.
    const std::string defaults = json::to_text(ServerMetricsSnapshot{});
    // "======" is too short for a marker, and "=======" opens a section named "=" that is not
    // read.
    for (const char* garbage : {"", "======\n=======", "===UPTIME===\nnan\n===TCP===\n-1\n===MEM===\nMemTotal: x\n:"}) {
        EXPECT_EQ(json::to_text(parse_server_metrics(garbage, {}, 0)), defaults) << garbage;
    }
}

TEST(Metrics, NumbersThatAreNoReadingStayMarkedUnknown) {
    // Each keeps its place and reaches the view as null; what is computed from one stays within its bounds.
    for (const std::string_view word : {"nan", "-nan", "NaN", "inf", "-inf", "infinity"}) {
        const std::string output = fmt::format(
            "===UPTIME===\n{0}\n===LOAD===\n{0} 1.5 {0}\n===DARWIN_CPU===\nCPU usage: 5% user, 5% sys, {0}% idle\n"
            "===DARWIN_MEM===\nMEMSIZE:1024\nSWAP:total = {0}M used = {0}G\n===PS===\n7 me {0} 0.5 top\n",
            word);
        const auto read = parse_server_metrics(output, {}, 1000);
        const std::string text = json::to_text(read);
        // Not a number and minus infinity become 0.
        const auto whole = AnyOf(0, saturating::largest);  // an infinity saturates
        EXPECT_THAT(std::tie(read.uptime_sec, read.swap_total_kb, read.swap_used_kb), FieldsAre(whole, whole, whole))
            << word;
        // Checked in the JSON because a NaN does not equal itself, so comparing the floats would
        // fail.
        EXPECT_THAT(text, HasSubstr(R"("loadAvg":[null,1.5,null])")) << word;
        EXPECT_THAT(read.cpu_percent, AnyOf(0, 100)) << word;
        EXPECT_THAT(text, HasSubstr(R"("cpuPercent":null,"memPercent":0.5)")) << word;
    }
}

// One comma is read as a decimal point; "1,2,3" has two and is no number, hence 0.
TEST(Metrics, ReadsTheDecimalCommaOfOtherLocales) {
    const auto read = parse_server_metrics("===PS===\n7 me 12,5 0,1 top\n8 me 3.5 1,2,3 sh\n", {}, 1000);
    EXPECT_THAT(read.processes,
                ElementsAre(FieldsAre(7, "me", 12.5, FloatNear(0.1, 1e-6), "top"), FieldsAre(8, "me", 3.5, 0, "sh")));
}

TEST(Metrics, DamagedOutputKeepsItsBounds) {
    const std::string whole = fmt::format("{}{}{}", busybox, macos, freebsd);
    constexpr std::string_view damage[] = {"", "\n", " ", ":", " nan ", " 1e999 ", " 18446744073709551615 "};
    // Includes a number beyond the range of double and the largest uint64_t, to provoke overflow
    // in sums and products.
    std::mt19937 random(1);
    // The fixed seed repeats the same kind of damage on each run, and a failure prints the text
    // that caused it.
    for (int round = 0; round < 200; ++round) {
        // The remainder is taken before the halving, so at least half of the text is left. Thirty
        // cuts of up to 8 characters cannot empty it, which keeps the remainder by output.size()
        // below valid.
        std::string output = whole.substr(random() % whole.size() / 2);
        for (int count = 0; count < 30; ++count) {
            output.replace(random() % output.size(), random() % 9, damage[random() % std::size(damage)]);
        }
        const auto read = parse_server_metrics(output, {{{"eth0", {}}}, 0}, 1);
        // Both comparisons are false for a NaN, so this rejects one as well.
        ASSERT_TRUE(read.cpu_percent >= 0 && read.cpu_percent <= 100) << output;
        ASSERT_LE(read.mem_used_kb, read.mem_total_kb) << output;
    }
}

// Rows of three tools and two headers are mixed in one text. The last three rows must vanish: port
// 65536 does not fit, port 0 is none, and the final TCP has no address after it.
TEST(SocketTable, ReadsEachToolAndSortsByPort) {
    const auto rows = parse_socket_table(R"(Netid State Recv-Q Send-Q Local Address:Port Peer Address:Port Process
Proto Recv-Q Send-Q Local Address Foreign Address State PID/Program name
node 4321 me 23u IPv6 0x1 0t0 TCP *:3000 (LISTEN)
tcp 0 0 0.0.0.0:80 0.0.0.0:* LISTEN 1234/nginx: master
tcp6 0 0 :::22 :::* LISTEN -
udp 0 0 :68 0.0.0.0:* 77/dhclient
udp UNCONN 0 0 127.0.0.53%lo:53 0.0.0.0:*
tcp LISTEN 0 128 [::]:22 [::]:* users:(("sshd",pid=812,fd=3))
tcp LISTEN 0 128 0.0.0.0:65536 0.0.0.0:*
tcp LISTEN 0 128 0.0.0.0:0 0.0.0.0:*
a b c d e f g h TCP)");
    EXPECT_THAT(
        rows, ElementsAre(FieldsAre("tcp", "[::]", 22, "sshd", 812U),  //
                          FieldsAre("tcp6", "::", 22, "-", std::nullopt),
                          FieldsAre("udp", "127.0.0.53%lo", 53, "-", std::nullopt),
                          FieldsAre("udp", "*", 68, "dhclient", 77U),  //
                          FieldsAre("tcp", "0.0.0.0", 80, "nginx", 1234U), FieldsAre("tcp", "*", 3000, "node", 4321U)));
}

}  // namespace
}  // namespace tessaron::ops
