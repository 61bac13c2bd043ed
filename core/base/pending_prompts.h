#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/condition.h"
#include "base/scope_exit.h"

namespace tessaron {

/// Questions that wait for the user's answer, by id. Usable from any thread.
template <class Answer>
class PendingPrompts {
public:
    /// Registers `id`, calls `show` and waits for the answer. Wrap it in `with_timeout`.
    Task<Answer> ask(std::string id, std::move_only_function<void()> show) {
        std::optional<Answer> answer;
        condition_.read([&] { waiting_[id] = &answer; });
        const auto withdraw = [&] { condition_.read([&] { waiting_.erase(id); }); };
        const ScopeExit cleanup(withdraw);
        show();
        const auto waited = co_await condition_.wait_until([&] { return answer.has_value(); });
        withdraw();
        // An answer that `resolve` has accepted counts, even when the wait was cancelled at the same moment.
        if (!answer) co_return fail(waited.error());
        co_return *std::move(answer);
    }

    /// False when no such question waits any more.
    bool resolve(const std::string& id, Answer answer) {
        return condition_.update([&] {
            const auto entry = waiting_.extract(id);
            if (entry) entry.mapped()->emplace(std::move(answer));
            return !entry.empty();
        });
    }

private:
    Condition condition_;
    std::map<std::string, std::optional<Answer>*> waiting_;
};

}  // namespace tessaron
