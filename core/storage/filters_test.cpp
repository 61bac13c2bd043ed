/*
 * Checks the filters by joining the ids of the records that remain, so that one short string shows
 * both the selection and its order.
 */
#include "storage/filters.h"

#include <gmock/gmock.h>

namespace tessaron {
namespace {

std::string ids_of(const auto& records) {
    std::string ids;
    for (const auto& record : records) ids += record.id;
    return ids;
}

TEST(Filters, FilterAndSelectHosts) {
    const std::vector<HostView> hosts{
        {.id = "a", .name = "Übung", .group = "Prod"},
        {.id = "b", .group = "prod", .host = "db.internal"},
        {.id = "c", .group = "Lab", .username = "DBA"},
    };
    EXPECT_EQ(ids_of(filter_hosts(hosts, " ", "")), "abc");
    // The blanks are trimmed, but the case counts: "prod" of host b is another group.
    EXPECT_EQ(ids_of(filter_hosts(hosts, " Prod ", "")), "a");
    // As a query the same word ignores case, and finds a and b by their group.
    EXPECT_EQ(ids_of(filter_hosts(hosts, "", "PROD")), "ab");
    EXPECT_EQ(ids_of(filter_hosts(hosts, "", "übung")), "a");
    // Both criteria must hold: b has "db" in its address but is not in Lab.
    EXPECT_EQ(ids_of(filter_hosts(hosts, "Lab", "db")), "c");
    EXPECT_EQ(ids_of(select_hosts(hosts, {"c", "x", "a", "c"})), "ac");
    EXPECT_EQ(ids_of(select_hosts(hosts, {})), "abc");
}

TEST(Filters, FilterSnippets) {
    const std::vector<Snippet> snippets{
        {.id = "a", .category = "Docker", .command = "docker PS"},
        {.id = "b", .category = "System", .tags = {"ps"}},
    };
    EXPECT_EQ(ids_of(filter_snippets(snippets, "docker", "")), "a");
    EXPECT_EQ(ids_of(filter_snippets(snippets, "Dock", "")), "");
    // Snippet b has "ps" only as a tag, and tags are not searched.
    EXPECT_EQ(ids_of(filter_snippets(snippets, "", "ps")), "a");
}

}  // namespace
}  // namespace tessaron
