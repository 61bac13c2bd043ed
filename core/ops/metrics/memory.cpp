/*
 * Turns the memory sections of a probe's output into kB figures in the snapshot. Text first
 * becomes a map from label to number, from which one of three platform readers works out what is
 * in use. read_memory picks that reader by content: a MemTotal label means Linux, otherwise a
 * DARWIN_MEM section that is not blank means macOS, and BSD is the fallback. Used memory stays
 * within the total whatever the counters say.
 */
#include "ops/metrics/readers.h"
#include "ops/metrics/saturating.h"
#include "ops/words.h"

namespace tessaron::ops {
namespace {

using saturating::difference;
using saturating::sum;

constexpr uint64_t usual_page_size = 4096;

/// The numbers of lines such as "MemFree:  512 kB" and "Pages active:  512.". A label that is missing reads as 0.
using Amounts = std::map<std::string_view, uint64_t>;

Amounts amounts_in(std::string_view text) {
    Amounts amounts;
    for (const std::string_view line : split_lines(text)) {
        const auto halves = split_once(line, ":");
        if (!halves) continue;
        // Units are dropped here, so each caller must know whether a number counts kB, bytes or
        // pages. When a label repeats, its last readable number wins.
        const auto amount = parse_number<uint64_t>(trim_end(first_word(halves->second), "."));
        if (amount) amounts[trim(halves->first)] = *amount;
    }
    return amounts;
}

/// The word that follows `label` in `text`.
std::string_view word_after(std::string_view text, std::string_view label) {
    const auto halves = split_once(text, label);
    return halves ? first_word(halves->second) : std::string_view();
}

/// From "1024.50M".
uint64_t parse_size_kb(std::string_view text) {
    constexpr std::pair<char, double> units[] = {{'K', 1}, {'M', 1024}, {'G', 1024 * 1024}};
    const std::string size = ascii_upper(trim_end(text, ","));
    for (const auto& [letter, kb] : units) {
        if (!size.ends_with(letter)) continue;
        // "1024.50M" gives 1024.5 * 1024 = 1049088. A size without one of the three letters falls
        // through to 0.
        return saturating::whole_part(parse_fraction<double>(size.substr(0, size.size() - 1)).value_or(0) * kb);
    }
    return 0;
}

uint64_t pages_in_kb(uint64_t pages, uint64_t page_size) {
    return saturating::product(pages, page_size) / 1024;
}

// Takes its own copy of the map, because operator[] inserts a 0 for each label that is missing.
// Without MemAvailable, what is available is estimated: 100 free + 50 buffers + 225 cached of 1000
// leaves 625 used.
void read_linux_memory(Amounts kb, ServerMetricsSnapshot& snapshot) {
    const uint64_t cached = sum({kb["Cached"], kb["SReclaimable"]});
    const uint64_t available =
        kb.contains("MemAvailable") ? kb["MemAvailable"] : sum({kb["MemFree"], kb["Buffers"], cached});
    snapshot.mem_total_kb = kb["MemTotal"];
    snapshot.mem_used_kb = difference(kb["MemTotal"], available);
    snapshot.mem_cached_kb = cached;
    snapshot.swap_total_kb = kb["SwapTotal"];
    snapshot.swap_used_kb = difference(kb["SwapTotal"], kb["SwapFree"]);
}

void read_darwin_memory(std::string_view text, ServerMetricsSnapshot& snapshot) {
    Amounts amounts = amounts_in(text);
    // The page size stands in the heading of the statistics, not in a labelled line; one that is
    // missing or below 4096 becomes 4096.
    const uint64_t page_size =
        std::max(usual_page_size, parse_number<uint64_t>(word_after(text, "page size of")).value_or(0));
    const uint64_t used_pages =
        sum({amounts["Pages active"], amounts["Pages wired down"], amounts["Pages occupied by compressor"]});
    snapshot.mem_total_kb = amounts["MEMSIZE"] / 1024;
    // The page counts and MEMSIZE are separate readings, so the cap keeps their mismatch from
    // showing more used than there is.
    snapshot.mem_used_kb = std::min(pages_in_kb(used_pages, page_size), snapshot.mem_total_kb);
    if (const auto swap = split_once(text, "SWAP:")) {
        snapshot.swap_total_kb = parse_size_kb(word_after(swap->second, "total ="));
        snapshot.swap_used_kb = parse_size_kb(word_after(swap->second, "used ="));
    }
}

void read_bsd_memory(Amounts amounts, ServerMetricsSnapshot& snapshot) {
    // A PAGESIZE of 0 would make all memory look used. With 4096, 100 + 156 free pages are 1024
    // kB, and 4096 kB in total leaves 3072 used.
    const uint64_t page_size = amounts["PAGESIZE"] != 0 ? amounts["PAGESIZE"] : usual_page_size;
    const uint64_t free_pages = sum({amounts["FREE"], amounts["INACTIVE"], amounts["CACHE"]});
    snapshot.mem_total_kb = amounts["PHYSMEM"] / 1024;
    snapshot.mem_used_kb = difference(snapshot.mem_total_kb, pages_in_kb(free_pages, page_size));
}

}  // namespace

void read_memory(const Sections& sections, ServerMetricsSnapshot& snapshot) {
    const Amounts meminfo = amounts_in(sections["MEM"]);
    if (meminfo.contains("MemTotal")) return read_linux_memory(meminfo, snapshot);
    if (!is_blank(sections["DARWIN_MEM"])) return read_darwin_memory(sections["DARWIN_MEM"], snapshot);
    read_bsd_memory(amounts_in(sections["BSD_MEM"]), snapshot);
}

}  // namespace tessaron::ops
