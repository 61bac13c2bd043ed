#include "terminal/login_triggers.h"

#include <gmock/gmock.h>

namespace tessaron {
namespace {

using namespace std::chrono_literals;

PaneTriggers triggers_of(std::vector<LoginTriggerRule> rules) {
    HostConfig host;
    host.host = "db";
    host.username = "ops";
    host.password = R"(pa\nss{{host}})";
    host.login_triggers = std::move(rules);
    return PaneTriggers(SessionTriggerContext::of(host).value());
}

TEST(LoginTriggers, OnlyTheTemplateIsExpanded) {
    const std::pair<const char*, const char*> cases[] = {
        {"{{password}}", "pa\\nss{{host}}\r"},
        {R"({{username}}@{{host}}\r)", "ops@db\r"},
        {R"(a\tb\n)", "a\tb\n"},
        {"{{totp}}", "\r"},
    };
    for (const auto& [send, reply] : cases) EXPECT_EQ(triggers_of({{.expect = ">", .send = send}}).match(">"), reply);
}

TEST(LoginTriggers, APromptIsFoundThroughColoursAndAcrossBatches) {
    PaneTriggers triggers = triggers_of({
        {.expect = "[", .send = "broken", .is_regex = true},
        {.expect = "码", .send = "disabled", .enabled = false},
        {.expect = "^密码: $", .send = "yes", .is_regex = true},
    });
    EXPECT_FALSE(triggers.match("\x1B]0;title\a\r\x1B[1;31m\xE5\xAF"));
    EXPECT_EQ(triggers.match("\x86码\x1B[0m: "), "yes\r");
    EXPECT_FALSE(triggers.match("密码: ")) << "a rule fires once unless it says otherwise";
}

TEST(LoginTriggers, ARepeatingRuleIsPacedAndRunsOut) {
    PaneTriggers triggers = triggers_of({{.expect = "more", .send = " ", .once = false}});
    auto now = PaneTriggers::Clock::now();
    int replies = 0;
    for (int i = 0; i < 200; ++i, now += 450ms) {
        replies += triggers.match("more", now).has_value();
        EXPECT_FALSE(triggers.match("more", now + 449ms));
    }
    EXPECT_EQ(replies, 128);
}

}  // namespace
}  // namespace tessaron
