/*
 * Turns bytes into Base64 or hexadecimal digits, and Base64 back into bytes. Encoding splits
 * 24-bit groups into four symbols; decoding collects six bits a symbol and emits a byte once eight
 * are there. Both directions share one alphabet, from which the decoding table is computed.
 */
#include "base/base64.h"

#include <array>
#include <cstdint>

namespace tessaron {
namespace {

constexpr const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr auto symbol_values = [] {
    std::array<int8_t, 256> values{};
    // Whatever is outside the alphabet stays at -1, '=' included, so padding in the middle of a
    // text is rejected as a symbol.
    values.fill(-1);
    for (int8_t i = 0; i < 64; ++i) values[static_cast<uint8_t>(alphabet[i])] = i;
    return values;
}();

}  // namespace

std::string base64_encode(std::string_view bytes) {
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. The loop overwrites
    // only symbols, so the '=' left over is the padding.
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    char* out = text.data();
    for (size_t left = bytes.size(); left > 0; in += 3, out += 4, left -= 3) {
        const uint32_t group = in[0] << 16 | (left > 1 ? in[1] << 8 : 0) | (left > 2 ? in[2] : 0);
        out[0] = alphabet[group >> 18];
        out[1] = alphabet[group >> 12 & 63];
        if (left > 1) out[2] = alphabet[group >> 6 & 63];
        if (left > 2) out[3] = alphabet[group & 63];
        // Leaves before the step, since `left` is unsigned and 1 - 3 would wrap round and keep the
        // loop going.
        if (left <= 3) break;
    }
    return text;
}

Result<std::string> base64_decode(std::string_view text) {
    const size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bit_count = 0;
    for (size_t i = 0; i < text.size() - padding; ++i) {
        const auto symbol = static_cast<uint8_t>(text[i]);
        if (symbol_values[symbol] < 0) return fail("invalid symbol {}, offset {}", symbol, i);
        bits = bits << 6 | static_cast<uint32_t>(symbol_values[symbol]);
        bit_count += 6;
        if (bit_count < 8) continue;
        bit_count -= 8;
        bytes += static_cast<char>(bits >> bit_count);
        bits &= (1U << bit_count) - 1;
    }
    if (text.size() % 4 != 0) return fail("invalid padding");
    // Bits too few for a byte must be zero, so that each value has one spelling: "QQ==" leaves
    // 0000 and passes, "QR==" leaves 0001 and fails.
    if (bits != 0) return fail("invalid last symbol");
    return bytes;
}

std::string hex_encode(std::string_view bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char byte : bytes) {
        text += digits[static_cast<uint8_t>(byte) >> 4];
        text += digits[static_cast<uint8_t>(byte) & 15];
    }
    return text;
}

}  // namespace tessaron
