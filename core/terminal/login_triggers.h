#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "base/utf8.h"
#include "storage/host.h"

namespace re2 {
class RE2;
}

namespace tessaron {

/// What a session keeps of its host in order to answer prompts in its panes.
struct SessionTriggerContext {
    /// `host` has its secrets decrypted. None when it has no rule that could fire.
    static std::optional<SessionTriggerContext> of(const HostConfig& host);

    std::vector<LoginTriggerRule> rules;
    std::string username;
    std::string host;
    std::optional<Secret> password;
    std::optional<Secret> totp_secret;
};

/// Watches one pane's output for the texts that its host's rules expect.
class PaneTriggers {
public:
    using Clock = std::chrono::steady_clock;

    /// A rule whose pattern does not compile is left out.
    explicit PaneTriggers(SessionTriggerContext context);

    /// Takes the next batch of output, and gives what to type when a rule fires.
    std::optional<std::string> match(std::string_view bytes, Clock::time_point now = Clock::now());

private:
    struct CompiledTrigger {
        LoginTriggerRule rule;
        std::shared_ptr<const re2::RE2> pattern;
        std::optional<Clock::time_point> last_fired;

        bool may_fire(Clock::time_point now) const;
        bool matches(const std::string& text) const;
    };

    std::string reply_of(const LoginTriggerRule& rule) const;

    const SessionTriggerContext context_;
    std::vector<CompiledTrigger> triggers_;
    Utf8Stream decoder_;
    std::string recent_output_;
    size_t reply_count_ = 0;
};

}  // namespace tessaron
