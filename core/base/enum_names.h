#pragma once

#include <array>
#include <string_view>

namespace tessaron {

/// The texts of an enumeration, in declared order. Put beside it:
///
///     enum class AuthType { password, private_key, agent };
///     constexpr auto enum_names(AuthType) { return names("password", "private_key", "agent"); }
constexpr auto names(auto... texts) {
    return std::array{std::string_view(texts)...};
}

template <class Enum>
concept NamedEnum = std::is_enum_v<Enum> && requires(Enum value) { enum_names(value); };

template <NamedEnum Enum>
constexpr std::string_view enum_name(Enum value) {
    return enum_names(value)[static_cast<size_t>(value)];
}

}  // namespace tessaron
