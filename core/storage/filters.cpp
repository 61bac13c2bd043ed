/*
 * Narrows lists of hosts and snippets by a group or category and a query, both trimmed first. The
 * lists are taken by value and erased in place, which keeps the order of what remains.
 */
#include "storage/filters.h"

#include <algorithm>

#include "base/text.h"

namespace tessaron {
namespace {

// `lower_query` must already be lower-cased, as only the fields are lowered here. Every text
// contains the empty query, so it matches all records.
bool any_contains(std::initializer_list<std::string_view> fields, std::string_view lower_query) {
    return std::ranges::any_of(fields,
                               [&](std::string_view field) { return unicode_lower(field).contains(lower_query); });
}

}  // namespace

std::vector<HostView> filter_hosts(std::vector<HostView> hosts, std::string_view group, std::string_view query) {
    group = trim(group);
    const std::string wanted = unicode_lower(trim(query));
    std::erase_if(hosts, [&](const HostView& host) {
        // The group is compared with its case, so "Prod" drops a host in "prod".
        return (!group.empty() && host.group != group) ||
               !any_contains({host.name, host.host, host.username, host.group}, wanted);
    });
    return hosts;
}

std::vector<Snippet> filter_snippets(std::vector<Snippet> snippets, std::string_view category, std::string_view query) {
    category = trim(category);
    const std::string wanted = unicode_lower(trim(query));
    std::erase_if(snippets, [&](const Snippet& snippet) {
        return (!category.empty() && !equals_ignore_ascii_case(snippet.category, category)) ||
               !any_contains({snippet.title, snippet.command, snippet.description}, wanted);
    });
    return snippets;
}

}  // namespace tessaron
