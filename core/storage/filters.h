#pragma once

#include "storage/host_view.h"
#include "storage/snippet.h"

// Selections from the stored lists, in their order. An empty criterion selects everything; a query is a part of a
// text, in any case.

namespace tessaron {

/// The hosts of exactly that group with `query` in their name, address, user name or group.
std::vector<HostView> filter_hosts(std::vector<HostView> hosts, std::string_view group, std::string_view query);

/// The snippets of that category, in any ASCII case, with `query` in their title, command or description.
std::vector<Snippet> filter_snippets(std::vector<Snippet> snippets, std::string_view category, std::string_view query);

}  // namespace tessaron
