#include "safety/encoded_copies.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace tessaron {
namespace {

/// Shorter runs are words, names and numbers; a key, a token or a password line is longer once encoded.
constexpr size_t shortest_base64 = 24;
constexpr size_t shortest_hex = 32;

/// The standard and the URL-safe alphabets together.
constexpr auto base64_values = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) values[static_cast<uint8_t>(alphabet[i])] = static_cast<int8_t>(i);
    values['-'] = 62;
    values['_'] = 63;
    return values;
}();

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_line_break(char c) {
    return c == '\n' || c == '\r';
}

/// Symbols after the first `skip`, four to three bytes; what is left over at the end is dropped.
std::string decode_base64(std::string_view symbols, size_t skip) {
    std::string bytes;
    bytes.reserve(symbols.size() / 4 * 3);
    uint32_t bits = 0;
    int count = 0;
    for (const char c : symbols.substr(skip)) {
        bits = bits << 6 | static_cast<uint32_t>(base64_values[static_cast<uint8_t>(c)]);
        if ((count += 6) >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>(bits >> count & 0xff));
        }
    }
    return bytes;
}

std::string decode_hex(std::string_view digits, size_t skip) {
    std::string bytes;
    bytes.reserve(digits.size() / 2);
    for (size_t at = skip; at + 1 < digits.size(); at += 2)
        bytes.push_back(static_cast<char>(hex_value(digits[at]) << 4 | hex_value(digits[at + 1])));
    return bytes;
}

/// A list of bytes as code writes one, `0x2d, 0x2d` or `\x2d\x2d`, from `start`: its bytes and where it ends.
std::pair<std::string, size_t> byte_list(std::string_view text, size_t start) {
    std::string bytes;
    size_t position = start;
    for (;;) {
        const std::string_view next = text.substr(position);
        const bool prefixed = next.size() >= 4 && (next[0] == '0' || next[0] == '\\') && (next[1] | 0x20) == 'x';
        if (!prefixed || hex_value(next[2]) < 0 || hex_value(next[3]) < 0) break;
        bytes.push_back(static_cast<char>(hex_value(next[2]) << 4 | hex_value(next[3])));
        position += 4;
        const size_t after = position;
        while (position < text.size() && position - after < 3 && std::string_view(", \t\r\n").contains(text[position]))
            ++position;
    }
    return {std::move(bytes), position};
}

/// Whether decoded bytes may hold a form at all: text, in one byte or in two; a key's or a key store's structure; an
/// archive's start. A hash, a picture or other random bytes hold none, and most runs decode to those.
bool worth_judging(std::string_view bytes) {
    using namespace std::string_view_literals;
    constexpr std::string_view starts[] = {"\x30"sv,
                                           "\x1f\x8b\x08"sv,
                                           "PK\x03\x04"sv,
                                           "7z\xbc\xaf"sv,
                                           "\xfd"
                                           "7zXZ"sv,
                                           "BZh"sv,
                                           "\x28\xb5\x2f\xfd"sv,
                                           "SQLite format 3"sv,
                                           "\xfe\xed\xfe\xed"sv,
                                           "openssh-key-v1"sv,
                                           "PuTTY-User-Key-File-"sv};
    if (std::ranges::any_of(starts, [&](std::string_view start) { return bytes.starts_with(start); })) return true;
    size_t printable = 0;
    size_t zeros = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte < 0x7f) || byte == '\t' || byte == '\n' || byte == '\r' || byte >= 0xc2) ++printable;
        if (byte == 0) ++zeros;
    }
    return (printable + zeros) * 10 >= bytes.size() * 9 && printable * 20 >= bytes.size() * 9;
}

}  // namespace

std::optional<EncodedCopy> find_encoded_copy(std::string_view text,
                                             const std::function<bool(std::string_view bytes)>& judge) {
    // Lists of bytes in code first: their digits would read as runs too short to be anything.
    constexpr size_t shortest_list = 16;
    for (size_t position = text.find('x'); position != std::string_view::npos;
         position = text.find('x', position + 1)) {
        if (position == 0) continue;
        auto [bytes, end] = byte_list(text, position - 1);
        if (bytes.size() >= shortest_list && worth_judging(bytes) && judge(bytes))
            return EncodedCopy{position - 1, end};
        if (end > position) position = end - 1;
    }
    std::string symbols;
    for (size_t position = 0; position < text.size();) {
        if (base64_values[static_cast<uint8_t>(text[position])] < 0) {
            ++position;
            continue;
        }
        // A run goes on over padding and the breaks between lines, which encoders put every 60 to 76 symbols. Most
        // runs are words, which are only counted.
        const size_t start = position;
        size_t count = 0;
        bool all_hex = true;
        for (; position < text.size(); ++position) {
            const char c = text[position];
            if (base64_values[static_cast<uint8_t>(c)] >= 0) {
                ++count;
                all_hex = all_hex && hex_value(c) >= 0;
            } else if (c != '=' && !is_line_break(c)) {
                break;
            }
        }
        if (count < shortest_base64) continue;
        symbols.clear();
        for (const char c : text.substr(start, position - start)) {
            if (base64_values[static_cast<uint8_t>(c)] >= 0) symbols.push_back(c);
        }
        size_t end = position;
        while (end > start && is_line_break(text[end - 1])) --end;
        const auto decoded = [&](const std::string& bytes) { return worth_judging(bytes) && judge(bytes); };
        if (all_hex && symbols.size() >= shortest_hex) {
            for (size_t skip = 0; skip < 2; ++skip) {
                if (decoded(decode_hex(symbols, skip))) return EncodedCopy{start, end};
            }
        }
        if (symbols.size() >= shortest_base64) {
            for (size_t skip = 0; skip < 4; ++skip) {
                if (decoded(decode_base64(symbols, skip))) return EncodedCopy{start, end};
            }
        }
    }
    return std::nullopt;
}

}  // namespace tessaron
