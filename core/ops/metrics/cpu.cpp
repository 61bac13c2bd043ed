#include "ops/metrics/readers.h"
#include "ops/metrics/saturating.h"
#include "ops/words.h"

namespace tessaron::ops {
namespace {

/// How long a CPU has run since boot.
struct Ticks {
    uint64_t idle;
    uint64_t total;
};

float cpu_usage_between(Ticks before, Ticks after) {
    if (after.total <= before.total) return 0;
    const uint64_t passed = after.total - before.total;
    const uint64_t busy = saturating::difference(passed, saturating::difference(after.idle, before.idle));
    return std::min(100.0F, static_cast<float>(busy) / static_cast<float>(passed) * 100);
}

/// By the name of the line: "cpu" for all of them, "cpu0" for the first.
std::map<std::string_view, Ticks> parse_proc_stat_sample(std::string_view text) {
    std::map<std::string_view, Ticks> sample;
    for (const std::string_view line : split_lines(text)) {
        const std::string_view name = first_word(line);
        const auto counters = counters_in(line);
        if (!name.starts_with("cpu") || counters.size() < 4) continue;
        const uint64_t waiting_for_io = counters.size() > 4 ? counters[4] : 0;
        sample[name] = {.idle = saturating::sum({counters[3], waiting_for_io}), .total = saturating::sum(counters)};
    }
    return sample;
}

void read_linux_cpu(std::string_view first, std::string_view second, ServerMetricsSnapshot& snapshot) {
    const auto before = parse_proc_stat_sample(first);
    std::multimap<uint64_t, float> cores;
    for (const auto& [name, ticks] : parse_proc_stat_sample(second)) {
        if (!before.contains(name)) continue;
        const float usage = cpu_usage_between(before.at(name), ticks);
        if (name == "cpu") snapshot.cpu_percent = usage;
        if (const auto number = parse_number<uint64_t>(name.substr(3))) cores.emplace(*number, usage);
    }
    for (const auto& [number, usage] : cores) snapshot.cpu_cores.push_back(usage);
}

/// From "5.26% user, 10.52% sys, 84.21% idle".
float usage_from_top(std::string_view shares) {
    float user = 0;
    float system = 0;
    std::optional<float> idle;
    for (const std::string_view share : split(shares, ",")) {
        const auto percent = parse_fraction<float>(trim_end(first_word(share), "%"));
        if (!percent) continue;
        if (share.contains("user")) {
            user = *percent;
        } else if (share.contains("sys")) {
            system = *percent;
        } else if (share.contains("idle")) {
            idle = percent;
        }
    }
    return std::min(100.0F, std::max(0.0F, idle ? 100 - *idle : user + system));
}

void read_darwin_cpu(std::string_view text, ServerMetricsSnapshot& snapshot) {
    constexpr std::string_view usage_label = "CPU usage:";
    constexpr uint64_t most_cores = 256;
    uint64_t cores = 0;
    for (std::string_view line : split_lines(text)) {
        line = trim(line);
        if (line.starts_with(usage_label)) snapshot.cpu_percent = usage_from_top(line.substr(usage_label.size()));
        cores = parse_number<uint64_t>(line).value_or(cores);
    }
    snapshot.cpu_cores.assign(std::min(cores, most_cores), snapshot.cpu_percent);
}

/// From kern.cp_time: user, nice, system, interrupt, idle.
std::optional<Ticks> parse_cp_time(std::string_view text) {
    const auto counters = counters_in(text);
    if (counters.size() < 5) return std::nullopt;
    return Ticks{.idle = counters[4], .total = saturating::sum(std::span(counters).first(5))};
}

}  // namespace

void read_cpu(const Sections& sections, ServerMetricsSnapshot& snapshot) {
    snapshot.cpu_model = trim(sections["CPU_MODEL"]);
    read_linux_cpu(sections["CPU_S1"], sections["CPU_S2"], snapshot);
    if (snapshot.cpu_percent != 0 || !snapshot.cpu_cores.empty()) return;
    if (!is_blank(sections["DARWIN_CPU"])) return read_darwin_cpu(sections["DARWIN_CPU"], snapshot);
    const auto before = parse_cp_time(sections["BSD_CPU_S1"]);
    const auto after = parse_cp_time(sections["BSD_CPU_S2"]);
    if (before && after) snapshot.cpu_percent = cpu_usage_between(*before, *after);
}

}  // namespace tessaron::ops
