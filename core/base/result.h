#pragma once

#include <fmt/format.h>

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

/// Paths go into messages as they are, without quotes.
template <>
struct fmt::formatter<std::filesystem::path> : fmt::formatter<std::string> {
    auto format(const std::filesystem::path& path, auto& context) const {
        return fmt::formatter<std::string>::format(path.string(), context);
    }
};

namespace tessaron {

using Path = std::filesystem::path;

/// A root message wrapped in any number of context texts.
class CoreError {
public:
    explicit CoreError(std::string message, std::error_code code = {});
    explicit CoreError(std::error_code code);

    /// What a wait gives when its task has been cancelled.
    static CoreError cancelled();

    /// The outermost text alone.
    const std::string& message() const { return layers_.back(); }
    /// Every text from the outside in, joined by ": ". This is also how an error is formatted.
    std::string chain() const;

    /// The system's code for the root cause, where it has one: decide on this, never on the texts.
    std::error_code code() const { return code_; }
    bool is_cancelled() const { return code_ == std::errc::operation_canceled; }

    /// This error as the cause of `text`.
    CoreError context(std::string text) const;

private:
    std::vector<std::string> layers_;  // root first
    std::error_code code_;
};

template <class T>
using Result = std::expected<T, CoreError>;
using Failure = std::unexpected<CoreError>;

inline Result<void> ok() {
    return {};
}

template <class... Args>
[[nodiscard]] Failure fail(fmt::format_string<Args...> format, Args&&... args) {
    return Failure(CoreError(fmt::format(format, std::forward<Args>(args)...)));
}

[[nodiscard]] inline Failure fail(CoreError error) {
    return Failure(std::move(error));
}

[[nodiscard]] inline Failure fail(std::error_code code) {
    return Failure(CoreError(code));
}

/// Wraps a failure in one more text, which is formatted only when it is needed.
template <class T, class Error, class... Args>
[[nodiscard]] Result<T> with_context(std::expected<T, Error> result, fmt::format_string<Args...> format,
                                     Args&&... args) {
    if (!result) {
        return fail(CoreError(std::move(result).error()).context(fmt::format(format, std::forward<Args>(args)...)));
    }
    if constexpr (std::is_void_v<T>) {
        return ok();
    } else {
        return *std::move(result);
    }
}

namespace detail {
template <class T, class Error>
T take_value(std::expected<T, Error>& result) {
    if constexpr (!std::is_void_v<T>) return *std::move(result);
}
}  // namespace detail

}  // namespace tessaron

template <>
struct fmt::formatter<tessaron::CoreError> : fmt::formatter<std::string> {
    auto format(const tessaron::CoreError& error, auto& context) const {
        return fmt::formatter<std::string>::format(error.chain(), context);
    }
};

#define TESSARON_TRY(leave, ...)                                                    \
    ({                                                                              \
        auto tried_result = (__VA_ARGS__);                                          \
        if (!tried_result) leave ::tessaron::fail(std::move(tried_result).error()); \
        ::tessaron::detail::take_value(tried_result);                               \
    })

/// The value of a result (ours or the platform layer's), or else leaves the function with its error.
#define TRY(...) TESSARON_TRY(return, __VA_ARGS__)
/// TRY in a coroutine. Use it as a whole statement or initialiser, not inside a larger expression.
#define CO_TRY(...) TESSARON_TRY(co_return, __VA_ARGS__)
