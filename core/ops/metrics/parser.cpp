/*
 * Builds one snapshot from the whole output of a probe. The output is cut into sections; those
 * that need no other data are parsed while the snapshot is created, and the readers for identity,
 * CPU, memory and network then fill in the rest. Text that is missing or unreadable leads to
 * defaults or dropped rows, not to an error. baseline_of reduces a snapshot to its time and byte
 * counters, which serve as `previous` for the next call.
 */
#include "ops/metrics/parser.h"

#include "ops/metrics/readers.h"
#include "ops/metrics/saturating.h"
#include "ops/words.h"

namespace tessaron::ops {
namespace {

void read_identity(std::string_view text, ServerMetricsSnapshot& snapshot) {
    const auto lines = split_lines(text);
    // Lines count by position, so a short section leaves the later fields at their defaults. A
    // blank fourth line keeps the default system name too.
    if (lines.size() > 0) snapshot.hostname = trim(lines[0]);
    if (lines.size() > 1) snapshot.kernel = trim(lines[1]);
    if (lines.size() > 2) snapshot.arch = trim(lines[2]);
    if (lines.size() > 3 && !is_blank(lines[3])) snapshot.os_name = trim(lines[3]);
}

std::vector<float> parse_load(std::string_view text) {
    Words words = split_words(text);
    // The first resize cuts off what follows the three averages, such as "1/389"; the second fills
    // up with 0 for words that were no number. "1.5 x 2.5 1/389" gives 1.5, 2.5, 0.
    words.resize(3);
    std::vector<float> averages;
    for (const std::string_view word : words) {
        if (const auto average = parse_fraction<float>(word)) averages.push_back(*average);
    }
    averages.resize(3);
    return averages;
}

bool is_virtual_disk(std::string_view filesystem, std::string_view mount_point) {
    // An overlay at "/" is the root of a container and stays in the list; only Docker's own mounts
    // are hidden.
    if (filesystem == "overlay") return mount_point.contains("/docker/");
    return filesystem == "udev" || filesystem == "tmpfs" || filesystem == "devtmpfs";
}

/// The rows of `df -P -k`. Its header has no size, and so is none.
std::vector<DiskUsage> parse_disks(std::string_view text) {
    std::vector<DiskUsage> disks;
    for (const std::string_view line : split_lines(text)) {
        const Words words = split_words(line);
        if (words.size() < 6 || is_virtual_disk(words[0], words[5])) continue;
        const auto kb = [&](size_t column) { return parse_number<uint64_t>(words[column]).value_or(0); };
        // Drops the header and empty file systems such as proc, and keeps the division below from
        // dividing by 0.
        if (kb(1) == 0) continue;
        const float used_share = static_cast<float>(kb(2)) / static_cast<float>(kb(1));
        // A mount point may contain spaces, so it takes all words from the sixth on. Where the
        // percentage is "-", the share is used: 250 of 1000 gives 25.
        disks.push_back({
            .filesystem = std::string(words[0]),
            .mount_point = join_from(words, 5),
            .total_kb = kb(1),
            .used_kb = kb(2),
            .avail_kb = kb(3),
            .use_percent = parse_fraction<float>(trim_end(words[4], "%")).value_or(used_share * 100),
        });
    }
    return disks;
}

std::vector<ProcessInfo> parse_processes(std::string_view text) {
    std::vector<ProcessInfo> processes;
    for (const std::string_view line : split_lines(text)) {
        const Words words = split_words(line);
        // The header fails here because "PID" is no number, and so do tables with fewer columns,
        // whose words would land in the wrong fields.
        const auto pid = words.size() >= 5 ? parse_number<uint32_t>(words[0]) : std::nullopt;
        if (!pid) continue;
        processes.push_back({
            .pid = *pid,
            .user = std::string(words[1]),
            .cpu_percent = parse_fraction<float>(words[2]).value_or(0),
            .mem_percent = parse_fraction<float>(words[3]).value_or(0),
            .command = join_from(words, 4),
        });
    }
    return processes;
}

}  // namespace

ServerMetricsSnapshot parse_server_metrics(std::string_view output, const MetricsBaseline& previous,
                                           int64_t timestamp_ms) {
    const Sections sections(output);
    ServerMetricsSnapshot snapshot{
        .timestamp_ms = timestamp_ms,
        .uptime_sec = saturating::whole_part(parse_fraction<double>(first_word(sections["UPTIME"])).value_or(0)),
        .load_avg = parse_load(sections["LOAD"]),
        .disks = parse_disks(sections["DISK"]),
        .processes = parse_processes(sections["PS"]),
        .listening_ports = parse_socket_table(sections["PORTS"]),
    };
    read_identity(sections["META"], snapshot);
    read_cpu(sections, snapshot);
    read_memory(sections, snapshot);
    // Reads the timestamp set above to measure the interval since `previous`.
    read_network(sections, previous, snapshot);
    return snapshot;
}

MetricsBaseline baseline_of(const ServerMetricsSnapshot& snapshot) {
    MetricsBaseline baseline{.timestamp_ms = snapshot.timestamp_ms};
    for (const NetInterfaceStat& link : snapshot.net_interfaces) {
        // Keyed by name, since the order and number of interfaces may change between readings.
        baseline.net_counters[link.name] = {link.rx_total, link.tx_total};
    }
    return baseline;
}

}  // namespace tessaron::ops
