/*
 * Holds the plain records that a reading is made of. The parsers fill them in, and each keys
 * method then passes the fields with their outside names to a visitor, which is how the JSON text
 * gets its names. Lists of records nest inside the snapshot. A field that is not passed in keys
 * would be missing from that text.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessaron::ops {

struct NetInterfaceStat {
    // Also the key by which the next reading finds this interface's counters.
    std::string name;
    // Bytes a second; 0 as well when there was no earlier reading of this interface.
    uint64_t rx_bps = 0;
    uint64_t tx_bps = 0;
    // The server's running counter, which can fall back when it is reset.
    uint64_t rx_total = 0;
    uint64_t tx_total = 0;

    // The names here are what readers of the JSON depend on; renaming a member leaves them as they
    // are, changing a string does not.
    void keys(auto& key) {
        key("name", name);
        key("rxBps", rx_bps);
        key("txBps", tx_bps);
        key("rxTotal", rx_total);
        key("txTotal", tx_total);
    }
};

struct DiskUsage {
    std::string filesystem;
    std::string mount_point;
    uint64_t total_kb = 0;
    uint64_t used_kb = 0;
    uint64_t avail_kb = 0;
    // Taken from df where it gives one, so it can exceed 100, as in 104 for a full disk.
    float use_percent = 0;

    void keys(auto& key) {
        key("filesystem", filesystem);
        key("mountPoint", mount_point);
        key("totalKb", total_kb);
        key("usedKb", used_kb);
        key("availKb", avail_kb);
        key("usePercent", use_percent);
    }
};

struct ProcessInfo {
    uint32_t pid = 0;
    std::string user;
    // NaN when the server printed one, which becomes null in the JSON; the same holds for
    // mem_percent.
    float cpu_percent = 0;
    float mem_percent = 0;
    std::string command;

    void keys(auto& key) {
        key("pid", pid);
        key("user", user);
        key("cpuPercent", cpu_percent);
        key("memPercent", mem_percent);
        key("command", command);
    }
};

struct ListeningPort {
    std::string protocol;
    // "*" when the tool printed only a port, as in ":68". Brackets as in "[::]" are kept.
    std::string local_addr;
    uint16_t port = 0;
    // Stays "-" when the tool did not name the owner.
    std::string process = "-";
    std::optional<uint32_t> pid;

    void keys(auto& key) {
        key("protocol", protocol);
        key("localAddr", local_addr);
        key("port", port);
        key("process", process);
        key("pid", pid);
    }
};

/// One reading of a server's health. What the server did not tell keeps its default.
struct ServerMetricsSnapshot {
    std::string session_id;
    // Also the end of the interval over which the rates are measured.
    int64_t timestamp_ms = 0;
    uint64_t rtt_ms = 0;  ///< includes the script's own run time
    std::string hostname = "unknown";
    std::string os_name = "Linux";
    std::string kernel = "-";
    std::string arch = "-";
    uint64_t uptime_sec = 0;
    float cpu_percent = 0;
    // Can be empty even when cpu_percent is known, as for FreeBSD.
    std::vector<float> cpu_cores;
    std::string cpu_model;
    // The parser always gives three entries; one can be NaN.
    std::vector<float> load_avg{0, 0, 0};  ///< over 1, 5 and 15 minutes
    uint64_t mem_total_kb = 0;
    // At most mem_total_kb, whichever platform it was read from.
    uint64_t mem_used_kb = 0;
    // Filled in for Linux; the macOS and BSD readers leave it at 0.
    uint64_t mem_cached_kb = 0;
    uint64_t swap_total_kb = 0;
    uint64_t swap_used_kb = 0;
    // This and the three sums below add up net_interfaces and stop at the largest value.
    uint64_t net_rx_bps = 0;  ///< bytes a second
    uint64_t net_tx_bps = 0;
    uint64_t net_rx_total = 0;
    uint64_t net_tx_total = 0;
    std::vector<NetInterfaceStat> net_interfaces;
    std::vector<DiskUsage> disks;
    std::vector<ProcessInfo> processes;
    uint32_t tcp_established = 0;
    std::vector<ListeningPort> listening_ports;

    void keys(auto& key) {
        key("sessionId", session_id);
        key("timestampMs", timestamp_ms);
        key("rttMs", rtt_ms);
        key("hostname", hostname);
        key("osName", os_name);
        key("kernel", kernel);
        key("arch", arch);
        key("uptimeSec", uptime_sec);
        key("cpuPercent", cpu_percent);
        key("cpuCores", cpu_cores);
        key("cpuModel", cpu_model);
        key("loadAvg", load_avg);
        key("memTotalKb", mem_total_kb);
        key("memUsedKb", mem_used_kb);
        key("memCachedKb", mem_cached_kb);
        key("swapTotalKb", swap_total_kb);
        key("swapUsedKb", swap_used_kb);
        key("netRxBps", net_rx_bps);
        key("netTxBps", net_tx_bps);
        key("netRxTotal", net_rx_total);
        key("netTxTotal", net_tx_total);
        key("netInterfaces", net_interfaces);
        key("disks", disks);
        key("processes", processes);
        key("tcpEstablished", tcp_established);
        key("listeningPorts", listening_ports);
    }
};

}  // namespace tessaron::ops
