#pragma once

#include <string>
#include <string_view>

// For the words that the system itself uses. This library lies below the program's Unicode text functions.
namespace tessaron::platform::ascii {

inline std::string_view trim(std::string_view text, std::string_view padding = " \t\r\n") {
    const auto first = text.find_first_not_of(padding);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(padding) - first + 1);
}

inline std::string lower(std::string text) {
    for (char& letter : text) {
        if (letter >= 'A' && letter <= 'Z') letter += 'a' - 'A';
    }
    return text;
}

}  // namespace tessaron::platform::ascii
