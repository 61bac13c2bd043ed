/*
 * Settles a tool call that needs the user's consent, either by a grant already held in memory or
 * by a question that waits for an answer, a timeout or a cancellation. A request looks through the
 * grants first; failing that, it shows a prompt and waits, while resolve brings in the answer from
 * outside. An answer that allows the call is then cut down to what this call may keep. The prompt
 * and the keeping both ask keepable, so nothing is stored that was not offered. Session and host
 * grants share one lock, while patterns leave through remember_.
 */
#include "mcp/approvals.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/uuid.h"

namespace tessaron::mcp {
namespace {

using enum McpApprovalScope;

ApprovalOutcome approved(McpApprovalScope scope) {
    // The enum's own name for this scope is "host30m", without the underscore, so the audited form
    // is written out here.
    return {"approved", scope == host_30m ? "host_30m" : enum_name(scope)};
}

// The outcome holds the decision and the code as views, so both must point to text that outlives
// it; the callers here pass literals.
ApprovalOutcome refused(std::optional<std::string_view> code, std::string message,
                        std::string_view decision = "denied") {
    return {decision, enum_name(deny), std::move(message), code};
}

/// The scopes beyond "once" that an answer to the call may keep; the prompt offers these and no others.
struct Keepable {
    bool session = false;
    bool host_30m = false;
    bool pattern = false;
};

Keepable keepable(const ApprovalRequest& request) {
    const McpCallTarget& target = request.call.target;
    const McpPolicyDecision& decision = request.decision;
    // With all three false, any answer but deny is kept as once.
    if (!may_be_covered(decision)) return {};
    // A pattern without a saved host belongs to the server of the session, and with neither it has nothing to cover.
    const bool has_place = target.host_id || !target.server.empty();
    return {.session = true,
            .host_30m = target.host_id && decision.allow_host_30m,
            .pattern = decision.suggested_pattern && !decision.suggested_pattern->empty() &&
                       decision.allow_remember_pattern && has_place};
}

McpApprovalPrompt make_prompt(const ApprovalRequest& request, std::chrono::seconds limit) {
    const McpCallTarget& target = request.call.target;
    const Keepable offered = keepable(request);
    // The suggested pattern goes along even when it may not be remembered; allow_remember_pattern
    // alone says whether it is on offer.
    return {.prompt_id = new_uuid(),
            .client_name = std::string(request.client_name),
            .tool = request.call.tool,
            .host_id = target.host_id,
            .host_label = target.label,
            .host_group = target.group,
            .host_tags = target.tags,
            .risk_level = request.decision.risk_level,
            .risk_reasons = request.decision.reasons,
            .command_preview = std::string(request.preview),
            .suggested_pattern = request.decision.suggested_pattern,
            .allow_remember_pattern = offered.pattern,
            .allow_host_30m = offered.host_30m,
            .allow_session = offered.session,
            .timeout_sec = static_cast<uint64_t>(limit.count()),
            .created_at_ms = unix_millis()};
}

}  // namespace

Approvals::Approvals(PromptSink show, PatternSink remember, ApprovalLimits limits, ClosedSink closed)
    : show_(std::move(show)), remember_(std::move(remember)), limits_(limits), closed_(std::move(closed)) {}

Async<ApprovalOutcome> Approvals::request_tool_approval(const ApprovalRequest& request) {
    if (const auto scope = earlier_grant(request)) co_return approved(*scope);
    ApprovalOutcome outcome = co_await ask_user(request);
    if (outcome.refusal) {
        log_warn("tessaron_core::mcp", "MCP approval rejected/timeout tool={} client={} host={}: {}", request.call.tool,
                 request.client_name, request.call.target.label, *outcome.refusal);
    }
    co_return outcome;
}

bool Approvals::resolve(const std::string& prompt_id, McpApprovalScope scope) {
    return pending_.resolve(prompt_id, scope);
}

std::optional<McpApprovalScope> Approvals::earlier_grant(const ApprovalRequest& request) {
    const McpPolicyDecision& decision = request.decision;
    // Comes before any lookup, so a grant held from an ordinary call on the same host or tool
    // cannot reach one that may not be covered.
    if (!may_be_covered(decision)) return std::nullopt;
    const McpCallTarget& target = request.call.target;
    const auto grants = grants_.lock();
    const auto in_session = grants->session.find({target.grant_key, request.call.tool});
    // A grant given at medium covers low and medium calls. A high one does not end here but may
    // still be covered by a host grant below.
    if (in_session != grants->session.end() && decision.risk_level <= in_session->second) return session;

    // Clears the ended grants of every host, not only this one, so the map does not grow with old
    // hosts. Reaching either end counts as over: a 30 minute grant is gone at exactly 30 minutes,
    // and one of 0 seconds at once.
    std::erase_if(grants->host_until, [steady = limits_.steady_now(), wall = limits_.wall_now()](const auto& grant) {
        return grant.second.steady <= steady || grant.second.wall <= wall;
    });
    const bool granted = target.host_id && grants->host_until.contains(*target.host_id);
    // The present decision must allow host grants too; one given earlier does not override a
    // policy that no longer does.
    return granted && decision.allow_host_30m ? std::optional(host_30m) : std::nullopt;
}

Async<ApprovalOutcome> Approvals::ask_user(const ApprovalRequest& request) {
    const std::string call = fmt::format("MCP tool '{}' on '{}'", request.call.tool, request.call.target.label);
    if (!show_) {
        co_return refused("APPROVAL_REQUIRED_HEADLESS",
                          call +
                              " requires interactive user approval in Tessaron UI (switch host policy to 'allow' or "
                              "approve in Tessaron desktop)");
    }
    const McpApprovalPrompt prompt = make_prompt(request, limits_.answer);
    // The question is shown from within ask, when it is already registered, so that an answer
    // given inside show_ itself finds it waiting. The callback refers to prompt, which lives in
    // this coroutine until the wait is over.
    const auto answer = co_await with_timeout(limits_.answer, pending_.ask(prompt.prompt_id, [&] { show_(prompt); }));
    // Every window that shows the question closes it, whoever answered it and however it ended.
    if (closed_) closed_(prompt.prompt_id);
    if (!answer && answer.error().code() == std::errc::timed_out) {
        co_return refused("APPROVAL_TIMEOUT",
                          fmt::format("MCP approval timed out after {}s (auto-denied)", prompt.timeout_sec),
                          "ask_timeout");
    }
    // Any other failure of the wait, such as a cancellation, has no code in the catalogue.
    if (!answer) co_return refused({}, fmt::format("MCP approval channel closed for '{}'", request.call.tool));
    if (*answer == deny) co_return refused("APPROVAL_REJECTED", call + " was rejected by user");
    // Reports the scope that was kept, which may be narrower than the one the user chose.
    co_return approved(co_await keep_grant(request, *answer));
}

Async<McpApprovalScope> Approvals::keep_grant(const ApprovalRequest& request, McpApprovalScope scope) {
    const McpCallTarget& target = request.call.target;
    const McpPolicyDecision& decision = request.decision;
    const McpRiskLevel level = decision.risk_level;
    const Keepable offered = keepable(request);
    if (scope == session && offered.session) {
        const auto grants = grants_.lock();
        // An existing grant is left in place and only raised: after a high call was approved,
        // approving a low one must not lower it.
        const auto [grant, added] = grants->session.try_emplace({target.grant_key, request.call.tool}, level);
        raise_to(grant->second, level);
        co_return session;
    }
    if (scope == host_30m && offered.host_30m) {
        // A new grant replaces the old end times, so the period starts afresh. The host id is
        // present, as keepable offers this scope only with one.
        grants_.lock()->host_until[*target.host_id] = {limits_.steady_now() + limits_.host_grant,
                                                       limits_.wall_now() + limits_.host_grant};
        co_return host_30m;
    }
    if (scope == command_pattern && offered.pattern) {
        // The pattern is not added to grants_, so earlier_grant will not find it. It names either
        // the saved host or the server, never both.
        co_await remember_({.id = new_uuid(),
                            .host_id = target.host_id,
                            .tool = request.call.tool,
                            .command_prefix = *decision.suggested_pattern,
                            .created_at = unix_seconds(),
                            .risk_level = level,
                            .server = target.host_id ? std::nullopt : std::optional(target.server)});
        co_return command_pattern;
    }
    co_return once;
}

}  // namespace tessaron::mcp
