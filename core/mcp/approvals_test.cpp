/*
 * Runs whole requests against Approvals with a fixture that plays the user: it records each prompt
 * and, when answer is set, resolves it on the spot. The tests change the call, the decision and
 * the answer between requests and read back the audited scope. Answering deny thus serves as a
 * probe, since any other scope means that an earlier grant decided and nobody was asked. Each
 * start begins with no grants, but the recorded prompts, closings and patterns pile up over the
 * whole test.
 */
#include "mcp/approvals.h"

#include <gmock/gmock.h>

#include "base/async.h"

namespace tessaron::mcp {
namespace {

using enum McpApprovalScope;

class Approval : public testing::Test {
protected:
    void start(ApprovalLimits limits = {}) {
        const auto show = [this](const McpApprovalPrompt& prompt) {
            prompts.push_back(prompt);
            // Without an answer the request stays open until it times out or is cancelled, which
            // the refusal tests rely on.
            if (answer) EXPECT_TRUE(approvals->resolve(prompt.prompt_id, *answer));
        };
        const auto closed = [this](const std::string& prompt_id) { closed_prompts.push_back(prompt_id); };
        approvals.emplace(show, std::bind_front(&Approval::remember, this), limits, closed);
    }

    Async<> remember(McpApprovedPattern pattern) {
        patterns.push_back(std::move(pattern));
        co_return;
    }

    Task<ApprovalOutcome> request() {
        // The request refers to call and decision rather than copying them, so a test may change
        // them only between requests.
        co_return co_await approvals->request_tool_approval({"agent", call, decision, ""});
    }

    /// The scope that the call is audited with when the user, if asked, answers `scope`.
    std::string_view scope_when(McpApprovalScope scope) {
        answer = scope;
        return block_on(request())->scope;
    }

    McpPolicyRequest call{.tool = "ssh_exec", .target = {.label = "u@h (ad-hoc)", .grant_key = "s1", .host_id = "h1"}};
    McpPolicyDecision decision{.suggested_pattern = "ls", .allow_remember_pattern = true, .allow_host_30m = true};
    std::optional<McpApprovalScope> answer;
    std::vector<McpApprovalPrompt> prompts;
    std::vector<std::string> closed_prompts;
    std::vector<McpApprovedPattern> patterns;
    std::optional<Approvals> approvals;
};

TEST_F(Approval, ASessionGrantCoversOneToolOnOneTarget) {
    start();
    EXPECT_EQ(scope_when(once), "once");
    // Getting "session" back shows that the user was asked again, so the answer of once before it
    // left no grant.
    EXPECT_EQ(scope_when(session), "session");
    EXPECT_EQ(scope_when(deny), "session");
    call.tool = "sftp_upload";
    EXPECT_EQ(scope_when(deny), "deny");
    // The same tool under another grant key: the session grant is held by the pair, not by the
    // tool alone.
    call = {.tool = "ssh_exec", .target = {.grant_key = "s2"}};
    EXPECT_EQ(scope_when(deny), "deny");
}

TEST_F(Approval, AHostGrantCoversEveryToolUntilItExpires) {
    start();
    EXPECT_EQ(scope_when(host_30m), "host_30m");
    call.tool = "sftp_upload";
    EXPECT_EQ(scope_when(deny), "host_30m");
    call.target.host_id = "h2";
    EXPECT_EQ(scope_when(deny), "deny");

    // With no duration the end equals the moment of the grant, so the call that asked is approved
    // and the next one already asks again.
    start({.host_grant = 0s});
    EXPECT_EQ(scope_when(host_30m), "host_30m");
    EXPECT_EQ(scope_when(deny), "deny");
}

TEST_F(Approval, AHostGrantEndsOnTimeWhereverTheWallClockIsSet) {
    // The steady clock goes on; the wall clock is set back or ahead by 30 days once the grant is given.
    for (const auto jump : {-720h, 720h}) {
        auto steady = std::chrono::steady_clock::now();
        auto wall = wall_time();
        ApprovalLimits limits;
        // Both functions read the local variables at each call, so moving a variable moves the
        // clock that the grant is checked against.
        limits.steady_now = [&] { return steady; };
        limits.wall_now = [&] { return wall; };
        start(limits);
        call.target.host_id = "h1";
        EXPECT_EQ(scope_when(host_30m), "host_30m");
        wall += jump;
        steady += 29min;
        // Set ahead, the wall clock ends the grant at once: it goes on while the machine sleeps, too.
        EXPECT_EQ(scope_when(deny), jump < 0h ? "host_30m" : "deny");
        // 29 and 1 minutes reach the end itself, which no longer counts as inside. With the wall
        // clock set back, only the steady clock can end the grant here.
        steady += 1min;
        EXPECT_EQ(scope_when(deny), "deny");
    }
}

TEST_F(Approval, NoGrantCoversProductionCriticalOrOpaqueCalls) {
    start();
    scope_when(host_30m);
    scope_when(session);
    // Each of these decisions still allows a host grant, so the one given above would cover the
    // call if may_be_covered did not rule it out first.
    for (const McpPolicyDecision& uncovered :
         {McpPolicyDecision{.allow_host_30m = true, .production = true},
          McpPolicyDecision{.risk_level = McpRiskLevel::critical, .allow_host_30m = true},
          McpPolicyDecision{.risk_level = McpRiskLevel::high, .allow_host_30m = true, .opaque = true}}) {
        decision = uncovered;
        EXPECT_EQ(scope_when(deny), "deny");
        // Nor is a grant kept from such a call, or offered: it is approved once.
        EXPECT_EQ(scope_when(session), "once");
        EXPECT_EQ(scope_when(host_30m), "once");
        const McpApprovalPrompt& prompt = prompts.back();
        EXPECT_FALSE(prompt.allow_session || prompt.allow_host_30m || prompt.allow_remember_pattern);
    }
}

TEST_F(Approval, ASessionGrantCoversNoCallRatedHigherThanTheOneApproved) {
    start();
    EXPECT_EQ(scope_when(session), "session");
    decision.risk_level = McpRiskLevel::high;
    // The denial leaves the grant at medium as it was; the next answer raises it to high, which
    // then covers low as well.
    EXPECT_EQ(scope_when(deny), "deny");
    EXPECT_EQ(scope_when(session), "session");
    EXPECT_EQ(scope_when(deny), "session");
    decision.risk_level = McpRiskLevel::low;
    EXPECT_EQ(scope_when(deny), "session");
}

TEST_F(Approval, KeepsOnlyWhatTheDecisionOffered) {
    start();
    scope_when(command_pattern);
    decision.allow_remember_pattern = decision.allow_host_30m = false;
    // The pattern saved just before does not answer this call: Approvals only hands patterns on,
    // and matching them is not its work.
    EXPECT_EQ(scope_when(command_pattern), "once");
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].command_prefix, "ls");
    EXPECT_EQ(patterns[0].host_id, "h1");
    EXPECT_EQ(patterns[0].risk_level, McpRiskLevel::medium);
    // The pattern is bound to the saved host, so it names no server.
    EXPECT_EQ(patterns[0].server, std::nullopt);

    // Offered or not, a host grant needs a saved host.
    EXPECT_EQ(scope_when(host_30m), "once");
    decision.allow_host_30m = true;
    // Now that host grants are allowed again, one kept from the answer above would show here as
    // "host_30m".
    EXPECT_EQ(scope_when(deny), "deny");
    call.target.host_id.reset();
    // Neither the saved host nor a server is set now, yet a session grant is still offered,
    // because it hangs on the grant key.
    EXPECT_EQ(scope_when(host_30m), "once");
    EXPECT_FALSE(prompts.back().allow_host_30m);
    EXPECT_TRUE(prompts.back().allow_session);

    // Without a saved host, a pattern belongs to the server, and without a server to nothing.
    decision.allow_remember_pattern = true;
    call.target.server = "loopback:2222";
    EXPECT_EQ(scope_when(command_pattern), "command_pattern");
    EXPECT_EQ(patterns.at(1).server, "loopback:2222");
    call.target.server.clear();
    EXPECT_EQ(scope_when(command_pattern), "once");
    EXPECT_FALSE(prompts.back().allow_remember_pattern);
    EXPECT_EQ(patterns.size(), 2u);
}

TEST_F(Approval, TellsItsRefusalsApart) {
    // Nobody answers, as answer is not set, and the wait has no time to run.
    start({.answer = 0s});
    const ApprovalOutcome late = *block_on(request());
    EXPECT_EQ(late.decision, "ask_timeout");
    EXPECT_EQ(late.refusal, "MCP approval timed out after 0s (auto-denied)");
    // A late answer finds nothing waiting, so it cannot approve a call that was already refused.
    EXPECT_FALSE(approvals->resolve(prompts.at(0).prompt_id, once));

    // A call that its client gives up on is withdrawn from every window, as is one that times out.
    start();
    const ApprovalOutcome cancelled = *block_on(until(yield_now(), request()));
    EXPECT_EQ(cancelled.refusal, "MCP approval channel closed for 'ssh_exec'");
    // The first id comes from the Approvals that start has since replaced; the lists belong to the
    // fixture and keep both, in order.
    EXPECT_THAT(closed_prompts, testing::ElementsAre(prompts.at(0).prompt_id, prompts.at(1).prompt_id));

    answer = deny;
    EXPECT_EQ(block_on(request())->refusal_code, "APPROVAL_REJECTED");

    // The answer is still deny, but the lack of anyone to ask is found first and has its own code.
    approvals.emplace(nullptr, nullptr);
    EXPECT_EQ(block_on(request())->refusal_code, "APPROVAL_REQUIRED_HEADLESS");
}

}  // namespace
}  // namespace tessaron::mcp
