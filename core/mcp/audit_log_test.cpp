#include "mcp/audit_log.h"

#include <gmock/gmock.h>

#include "platform/testing/fixtures.h"

namespace tessaron::mcp {
namespace {

using AuditFolder = platform::fixtures::InFolder;

// A password that the program keeps is masked by its value in what the audit stores, in any field and whatever its
// form; the forms of secrets are redacted as well.
TEST_F(AuditFolder, MasksWhatTheProgramKeeps) {
    const auto saved = std::make_shared<const std::vector<Secret>>(std::vector<Secret>{"Tr0ub4dor&3"});
    McpAuditLog log(folder, [&] { return saved; });
    const McpAuditEntry stored = log.append({.id = "a",
                                             .tool = "ssh_exec",
                                             .summary = "echo Tr0ub4dor&3 > /tmp/x; mysql -uroot -phunter2",
                                             .error = "exit 1: Tr0ub4dor&3",
                                             .host_label = "db"});
    EXPECT_EQ(stored.summary, "echo [REDACTED_SAVED_SECRET] > /tmp/x; mysql -uroot -p[REDACTED_SECRET]");
    EXPECT_EQ(stored.error, "exit 1: [REDACTED_SAVED_SECRET]");
    const auto listed = log.list_entries(0);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].summary, stored.summary);
    EXPECT_FALSE(log.export_csv().contains("Tr0ub4dor"));
}

}  // namespace
}  // namespace tessaron::mcp
