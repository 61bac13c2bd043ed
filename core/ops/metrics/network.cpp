/*
 * Fills in the count of TCP connections, the interfaces with their byte counters, and the rates.
 * The Linux table is tried first, and the netstat table only if that gave no interface. Rates come
 * from comparing each counter with the one of the same name in `previous`, so an interface that is
 * new there keeps a rate of 0. The snapshot must already carry its timestamp, and its network sums
 * must start at 0.
 */
#include "ops/metrics/readers.h"
#include "ops/metrics/saturating.h"
#include "ops/words.h"

namespace tessaron::ops {
namespace {

/// Readings that follow each other more closely would give wild rates.
constexpr int64_t shortest_interval_ms = 200;

std::vector<NetInterfaceStat> parse_proc_net_dev(std::string_view text) {
    std::vector<NetInterfaceStat> interfaces;
    for (const std::string_view line : split_lines(text)) {
        // Splitting at the colon and not at spaces also reads "eth0:5000", where the first counter
        // touches the name. Heading lines have no colon.
        const auto halves = split_once(line, ":");
        if (!halves) continue;
        const std::string name(trim(halves->first));
        const auto counters = counters_in(halves->second);
        if (name.empty() || name == "lo" || counters.size() < 10) continue;
        // Eight receive columns come first, so the sent bytes are at index 8.
        interfaces.push_back({.name = name, .rx_total = counters[0], .tx_total = counters[8]});
    }
    return interfaces;
}

/// From a row of `netstat -ibn`: Name Mtu Network [Address] Ipkts Ierrs [Idrop] Ibytes Opkts Oerrs Obytes [Coll].
std::optional<NetCounters> link_counters(const Words& columns) {
    // Without an address the fourth column is already Ipkts, a plain number.
    const bool has_address = !parse_number<uint64_t>(columns[3]);
    const auto counters = std::span(columns).subspan(has_address ? 4 : 3);
    if (counters.size() < 6) return std::nullopt;
    // Eight counters mean that Idrop is there and moves the bytes along by one: 70 0 1 7000 80 2
    // 8000 0 has them at 3 and 6, while 3 0 300 4 0 400 0 has them at 2 and 5.
    const size_t received = counters.size() >= 8 ? 3 : 2;
    const auto rx = parse_number<uint64_t>(counters[received]);
    const auto tx = parse_number<uint64_t>(counters[received + 3]);
    if (!rx || !tx) return std::nullopt;
    return NetCounters{*rx, *tx};
}

std::vector<NetInterfaceStat> parse_netstat_links(std::string_view text) {
    std::map<std::string, NetCounters> links;
    for (const std::string_view line : split_lines(text)) {
        const Words columns = split_words(line);
        // Rows for an interface's IP addresses repeat its traffic, so only link rows count.
        if (columns.size() < 9 || !columns[2].starts_with("<Link#")) continue;
        const std::string name(trim_end(columns[0], "*"));
        const auto counters = link_counters(columns);
        if (name.empty() || name.starts_with("lo") || !counters) continue;
        NetCounters& link = links[name];
        // Several link rows of one name give the larger counters, not their sum.
        link = {std::max(link.rx, counters->rx), std::max(link.tx, counters->tx)};
    }
    std::vector<NetInterfaceStat> interfaces;
    for (const auto& [name, link] : links)
        interfaces.push_back({.name = name, .rx_total = link.rx, .tx_total = link.tx});
    return interfaces;
}

// A counter that went back, as after a restart, gives 0 and not a huge wrapped number.
uint64_t rate(uint64_t before, uint64_t after, double seconds) {
    return saturating::whole_part(static_cast<double>(saturating::difference(after, before)) / seconds);
}

}  // namespace

void read_network(const Sections& sections, const MetricsBaseline& previous, ServerMetricsSnapshot& snapshot) {
    snapshot.tcp_established = parse_number<uint32_t>(trim(sections["TCP"])).value_or(0);
    snapshot.net_interfaces = parse_proc_net_dev(sections["NET"]);
    if (snapshot.net_interfaces.empty()) snapshot.net_interfaces = parse_netstat_links(sections["NET_BSD"]);

    // The lower bound also covers a clock that went back, where the interval would be negative.
    // 2000 bytes in 50 ms count as 2000 / 0.2 = 10000 a second.
    const double seconds = std::max(snapshot.timestamp_ms - previous.timestamp_ms, shortest_interval_ms) / 1000.0;
    for (NetInterfaceStat& link : snapshot.net_interfaces) {
        if (const auto before = previous.net_counters.find(link.name); before != previous.net_counters.end()) {
            link.rx_bps = rate(before->second.rx, link.rx_total, seconds);
            link.tx_bps = rate(before->second.tx, link.tx_total, seconds);
        }
        snapshot.net_rx_bps = saturating::sum({snapshot.net_rx_bps, link.rx_bps});
        snapshot.net_tx_bps = saturating::sum({snapshot.net_tx_bps, link.tx_bps});
        snapshot.net_rx_total = saturating::sum({snapshot.net_rx_total, link.rx_total});
        snapshot.net_tx_total = saturating::sum({snapshot.net_tx_total, link.tx_total});
    }
}

}  // namespace tessaron::ops
