#pragma once

#include <functional>
#include <map>
#include <set>

#include "base/clock.h"
#include "base/guarded.h"
#include "base/pending_prompts.h"
#include "mcp/approval_prompt.h"
#include "mcp/policy.h"

namespace tessaron::mcp {

/// A call that the policy wants the user to see.
struct ApprovalRequest {
    std::string_view client_name;
    const McpPolicyRequest& call;
    const McpPolicyDecision& decision;
    std::string_view preview;
};

struct ApprovalOutcome {
    // As the audit log writes them.
    std::string_view decision;
    std::string_view scope;

    /// Why the call must not run.
    std::optional<std::string> refusal;
    /// The refusal's code in the catalogue, where it has one. It is not to be guessed from the text, which holds the
    /// host's label.
    std::optional<std::string_view> refusal_code;
};

struct ApprovalLimits {
    std::chrono::seconds answer = 120s;
    Duration host_grant = 30min;
    /// The two clocks that a grant is held against; a test moves one apart from the other, as setting the time does.
    std::function<std::chrono::steady_clock::time_point()> steady_now = [] { return std::chrono::steady_clock::now(); };
    std::function<WallTime()> wall_now = wall_time;
};

/// Asks the user about tool calls, and keeps what they have granted until the program ends. Usable from any thread.
class Approvals {
public:
    using PromptSink = std::function<void(const McpApprovalPrompt&)>;
    using PatternSink = std::function<Async<>(McpApprovedPattern)>;
    using ClosedSink = std::function<void(const std::string& prompt_id)>;

    /// Without `show` there is nobody to ask, and every request is refused. `remember` stores a pattern for good.
    /// `closed` hears of every question that waits no more, however it ended.
    Approvals(PromptSink show, PatternSink remember, ApprovalLimits limits = {}, ClosedSink closed = {});

    /// Approves by an earlier grant, or waits for the user. Cancelling the wait withdraws the question and is a
    /// refusal.
    Async<ApprovalOutcome> request_tool_approval(const ApprovalRequest& request);

    /// False when no call waits for this answer any more.
    bool resolve(const std::string& prompt_id, McpApprovalScope scope);

private:
    struct Grants {
        /// By grant key and tool: the highest level approved, above which a call asks again.
        std::map<std::pair<std::string, std::string>, McpRiskLevel> session;
        /// Every tool on the host, until the first of the two ends: the steady clock, which setting the time does not
        /// move, and the wall clock, which goes on while the machine sleeps. No grant outlasts its time by either.
        struct Until {
            std::chrono::steady_clock::time_point steady;
            WallTime wall;
        };
        std::map<std::string, Until> host_until;
    };

    std::optional<McpApprovalScope> earlier_grant(const ApprovalRequest& request);
    Async<ApprovalOutcome> ask_user(const ApprovalRequest& request);
    /// What has been kept of the answer: a scope that was not offered, or that cannot cover a call, is kept as once.
    Async<McpApprovalScope> keep_grant(const ApprovalRequest& request, McpApprovalScope scope);

    const PromptSink show_;
    const PatternSink remember_;
    const ApprovalLimits limits_;
    const ClosedSink closed_;
    PendingPrompts<McpApprovalScope> pending_;
    Guarded<Grants> grants_;
};

}  // namespace tessaron::mcp
