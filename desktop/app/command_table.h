#pragma once

#include <functional>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "app/app.h"
#include "base/record.h"
#include "base/task.h"

namespace tessaron {

/// The conditions under which a command runs.
struct CommandRules {
    /// Refused while the vault is locked.
    bool vault_guard = false;
    /// Commands with this rule and the same `paneId` run one after another, in arrival order.
    bool in_order = false;

    constexpr CommandRules operator|(CommandRules other) const {
        return {vault_guard || other.vault_guard, in_order || other.in_order};
    }
};

inline constexpr CommandRules unguarded{};
inline constexpr CommandRules vault_guard{.vault_guard = true};
inline constexpr CommandRules in_pane_order{.in_order = true};

/// A command's result as JSON text.
using CommandResult = Result<std::string>;

struct Command {
    /// The body with its arguments read: one of the two is set.
    struct Call {
        std::move_only_function<Async<CommandResult>(App&)> as_task;
        std::move_only_function<CommandResult(App&)> at_once;
    };

    std::string_view name;
    std::vector<std::string_view> keys;
    CommandRules rules;
    std::function<Result<Call>(const Command&, const json::Value& arguments)> bind;
};

namespace detail {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;

struct Argument {
    json::detail::Target target;
    bool optional;
};

Result<void> read_arguments(const Command& command, const json::Value& arguments, std::vector<Argument> targets);

template <class T>
CommandResult reply_with(const T& value) {
    return json::to_text(value);
}

template <class T>
CommandResult reply_with(const Result<T>& result) {
    if (!result) return fail(result.error());
    if constexpr (std::is_void_v<T>) {
        return "null";
    } else {
        return json::to_text(*result);
    }
}

template <class T>
Async<CommandResult> reply_when_done(Async<T> body) {
    if constexpr (std::is_void_v<T>) {
        co_await std::move(body);
        co_return reply_with(ok());
    } else {
        co_return reply_with(co_await std::move(body));
    }
}

template <class Return, class... Args>
Result<Command::Call> bind(Return (*body)(App&, Args...), const Command& command, const json::Value& arguments) {
    using Values = std::tuple<std::remove_cvref_t<Args>...>;
    Values values;
    const auto targets = [](auto&... value) {
        return std::vector<Argument>{
            {json::detail::Target::of(value), is_optional<std::remove_cvref_t<decltype(value)>>}...};
    };
    TRY(read_arguments(command, arguments, std::apply(targets, values)));

    auto call = [body, values = std::move(values)](App& app) mutable {
        return std::apply([&](auto&... value) { return body(app, std::move(value)...); }, values);
    };
    if constexpr (requires { typename Return::executor_type; }) {
        return Command::Call{
            .as_task = [call = std::move(call)](App& app) mutable { return reply_when_done(call(app)); }};
    } else {
        return Command::Call{.at_once = [call = std::move(call)](App& app) mutable { return reply_with(call(app)); }};
    }
}

template <class Return, class... Args>
constexpr size_t argument_count(Return (*)(App&, Args...)) {
    return sizeof...(Args);
}

}  // namespace detail

/// The commands that the front end can call. Each is declared once:
///
///     table.add("delete_host", {"hostId"}, vault_guard, [](App& app, std::string host_id) -> Task<void> { ... });
///
/// The arguments are read by their keys into the body's parameters; only a `std::optional` one may be absent. A body
/// that is a coroutine runs as a task of its own. Any other runs at once on the window's thread, so it must not block.
class CommandTable {
public:
    template <size_t count, class Body>
    void add(std::string_view name, const std::string_view (&keys)[count], CommandRules rules, Body body) {
        static_assert(detail::argument_count(+Body{}) == count, "one key for each parameter after the App");
        insert(name, keys, rules, +body);
    }

    /// A command without arguments.
    template <class Body>
    void add(std::string_view name, CommandRules rules, Body body) {
        static_assert(detail::argument_count(+Body{}) == 0, "one key for each parameter after the App");
        insert(name, {}, rules, +body);
    }

    const Command* find(std::string_view name) const;
    const auto& commands() const { return commands_; }

private:
    template <class Function>
    void insert(std::string_view name, std::span<const std::string_view> keys, CommandRules rules, Function* body) {
        insert({name, {keys.begin(), keys.end()}, rules, [body](const Command& command, const json::Value& arguments) {
                    return detail::bind(body, command, arguments);
                }});
    }
    void insert(Command command);

    std::map<std::string_view, Command> commands_;
};

}  // namespace tessaron
