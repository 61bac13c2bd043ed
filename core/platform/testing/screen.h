#pragma once

#include <array>
#include <string>

#include "platform/stream.h"
#include "platform/testing/fixtures.h"

namespace tessaron::platform::fixtures {

/// Reads a terminal's output through the first `wanted`, leaving out escape sequences. Gives what came before it, or
/// nothing when the output ends first.
inline std::optional<std::string> read_until(const Stream& output, std::string_view wanted) {
    std::string text;
    bool in_sequence = false;
    for (std::array<char, 1> byte{}; output.read_exactly(byte, patience);) {
        if (!in_sequence && byte[0] != '\x1b') text += byte[0];
        in_sequence = byte[0] == '\x1b' || (in_sequence && std::isalpha(static_cast<unsigned char>(byte[0])) == 0);
        if (text.ends_with(wanted)) return text.substr(0, text.size() - wanted.size());
    }
    return std::nullopt;
}

}  // namespace tessaron::platform::fixtures
