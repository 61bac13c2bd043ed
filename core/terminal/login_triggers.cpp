#include "terminal/login_triggers.h"

#include <re2/re2.h>

#include <algorithm>

#include "base/clock.h"
#include "base/task.h"
#include "base/terminal_escapes.h"
#include "base/text.h"
#include "crypto/totp.h"

namespace tessaron {
namespace {

constexpr size_t recent_output_size = 2048;
constexpr size_t max_replies = 128;
constexpr Duration refire_delay = 450ms;
constexpr int64_t pattern_size_limit = 256 * 1024;

std::shared_ptr<const RE2> compile(const std::string& pattern) {
    RE2::Options options(RE2::Quiet);
    options.set_max_mem(pattern_size_limit);
    return std::make_shared<RE2>(pattern, options);
}

}  // namespace

std::optional<SessionTriggerContext> SessionTriggerContext::of(const HostConfig& host) {
    std::vector<LoginTriggerRule> rules = host.login_triggers;
    std::erase_if(rules, [](const LoginTriggerRule& rule) { return !rule.enabled || is_blank(rule.expect); });
    if (rules.empty()) return std::nullopt;
    return SessionTriggerContext{std::move(rules), host.username, host.host, host.password, host.totp_secret};
}

PaneTriggers::PaneTriggers(SessionTriggerContext context) : context_(std::move(context)) {
    for (const LoginTriggerRule& rule : context_.rules) {
        const auto pattern = rule.is_regex ? compile(rule.expect) : nullptr;
        if (!pattern || pattern->ok()) triggers_.push_back({rule, pattern});
    }
}

std::optional<std::string> PaneTriggers::match(std::string_view bytes, Clock::time_point now) {
    if (reply_count_ >= max_replies) return std::nullopt;
    const std::string text = strip_terminal_escapes(decoder_.feed(bytes));
    if (text.empty()) return std::nullopt;
    recent_output_ = std::string(last_bytes(recent_output_ + text, recent_output_size));

    const auto fired = std::ranges::find_if(triggers_, [&](const CompiledTrigger& trigger) {
        return trigger.may_fire(now) && trigger.matches(recent_output_);
    });
    if (fired == triggers_.end()) return std::nullopt;
    fired->last_fired = now;
    ++reply_count_;
    recent_output_.clear();
    return reply_of(fired->rule);
}

bool PaneTriggers::CompiledTrigger::may_fire(Clock::time_point now) const {
    return !last_fired || (!rule.once && now - *last_fired >= refire_delay);
}

bool PaneTriggers::CompiledTrigger::matches(const std::string& text) const {
    return pattern ? RE2::PartialMatch(text, *pattern) : text.contains(rule.expect);
}

std::string PaneTriggers::reply_of(const LoginTriggerRule& rule) const {
    const Secret password = context_.password.value_or(Secret());
    const std::string totp =
        context_.totp_secret ? totp_code(context_.totp_secret->text(), unix_seconds()).value_or("") : "";
    const std::pair<std::string_view, std::string_view> expansions[] = {
        {"{{username}}", context_.username},
        {"{{host}}", context_.host},
        {"{{password}}", password.text()},
        {"{{totp}}", totp},
        {"\\r", "\r"},
        {"\\n", "\n"},
        {"\\t", "\t"},
    };

    // One pass over the template, so that what a value holds is sent as it is.
    std::string reply;
    for (std::string_view rest = rule.send.text(); !rest.empty();) {
        const auto* const found =
            std::ranges::find_if(expansions, [&](const auto& expansion) { return rest.starts_with(expansion.first); });
        const bool expands = found != std::end(expansions);
        reply += expands ? found->second : rest.substr(0, 1);
        rest.remove_prefix(expands ? found->first.size() : 1);
    }
    if (rule.auto_enter && !reply.ends_with('\r') && !reply.ends_with('\n')) reply += '\r';
    return reply;
}

}  // namespace tessaron
