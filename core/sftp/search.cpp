#include "sftp/search.h"

#include <algorithm>

#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::sftp {
namespace {

constexpr size_t preview_chars = 240;

/// find would take a folder named "-delete", "!" or "(" for part of its expression, and grep "-" for its input.
std::string as_operand(std::string_view folder) {
    if (folder.empty()) return "/";
    return fmt::format("{}{}", std::string_view("-!(").contains(folder.front()) ? "./" : "", folder);
}

/// Each hit is the path, NUL, the line number, ":" and the line.
std::vector<RemoteSearchHit> parse_content_hits(std::string_view output) {
    std::vector<RemoteSearchHit> hits;
    while (const auto record = split_once(output, std::string_view("\0", 1))) {
        const auto [path, rest] = *record;
        const auto [line, following] = split_once(rest, "\n").value_or(std::pair(rest, ""));
        const auto [number, text] = split_once(line, ":").value_or(std::pair(line, ""));
        hits.push_back(
            {std::string(path), parse_number<uint32_t>(number), utf8_lossy(first_chars(trim(text), preview_chars))});
        output = following;
    }
    return hits;
}

/// Each hit is "D" or "F", a tab, the path, NUL and a line feed: a path may hold line feeds, never a NUL. The line feed
/// is for `head`, which may cut a hit short; one without its NUL is dropped.
std::vector<RemoteSearchHit> parse_name_hits(std::string_view output) {
    std::vector<RemoteSearchHit> hits;
    while (const auto record = split_once(output, std::string_view("\0", 1))) {
        const auto [hit, rest] = *record;
        output = rest.starts_with('\n') ? rest.substr(1) : rest;
        const auto fields = split_once(hit, "\t");
        if (!fields || (fields->first != "D" && fields->first != "F") || fields->second.empty()) continue;
        hits.push_back({.path = std::string(fields->second), .is_dir = fields->first == "D"});
    }
    return hits;
}

}  // namespace

std::string remote_search_command(const RemoteSearch& search) {
    const std::string_view query = trim(search.query);
    const uint64_t limit = std::clamp<uint64_t>(search.max_results.value_or(100), 1, 200);
    const std::string base = shell_quote(as_operand(search.base_dir));

    if (search.in_content) {
        return fmt::format(
            "grep -rnIF -H --null --exclude-dir=.git --exclude-dir=node_modules -- {} {} 2>/dev/null | head -n {}",
            shell_quote(query), base, limit);
    }
    return fmt::format(
        R"(find {} -maxdepth 6 \( -name .git -o -name node_modules \) -prune -o -iname {} -exec sh -c )"
        R"('for p; do if [ -d "$p" ]; then printf "D\t%s\000\n" "$p"; else printf "F\t%s\000\n" "$p"; fi; done')"
        " _ {{}} + 2>/dev/null | head -n {}",
        base, shell_quote(fmt::format("*{}*", query)), limit);
}

std::vector<RemoteSearchHit> parse_remote_search_output(std::string_view output, bool in_content) {
    return in_content ? parse_content_hits(output) : parse_name_hits(output);
}

}  // namespace tessaron::sftp
