#include "mcp/tool_call.h"

#include <gmock/gmock.h>

#include "base/async.h"
#include "base/scope_exit.h"
#include "base/uuid.h"
#include "mcp/service.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "platform/process.h"
#include "session/core.h"

namespace tessaron::mcp {
namespace {

// The one path of a call that the tests of the whole program would have to wait two minutes for.
TEST(ToolCall, AnUnansweredPromptIsAuditedAsATimeOut) {
    platform::set_environment_variable("TESSARON_DISABLE_OS_KEYCHAIN", "1");
    const Path folder = platform::temporary_folder() / ("tessaron-" + new_uuid());
    const ScopeExit remove([&] { std::ignore = platform::remove_tree(folder); });
    const auto core = TessaronCore::create(folder).value();
    ASSERT_TRUE(core->storage().hosts.update([](auto& hosts) { hosts.push_back({.id = "h1", .name = "web"}); }));
    McpService service(*core, {.approval_prompt = [](const auto&) {}}, {.answer = 0s});

    const json::Value arguments = json::Object{{"host_name", "web"}, {"command", "ls"}};
    const auto call = [&]() -> Task<json::Value> {
        co_return co_await mcp_call_tool(service, {"agent", "ssh_exec", arguments});
    };
    EXPECT_THAT(json::to_text(*block_on(call())), testing::HasSubstr("[APPROVAL_TIMEOUT] User approval timed out"));

    const auto entries = service.audit_log.list_entries(0);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].decision, "ask_timeout");
    EXPECT_EQ(entries[0].approval_scope, "deny");
    EXPECT_EQ(entries[0].host_id, "h1");
}

}  // namespace
}  // namespace tessaron::mcp
