#include "safety/encoded_copies.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "safety/redact.h"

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
                                           "\x78\x01"sv,
                                           "\x78\x5e"sv,
                                           "\x78\x9c"sv,
                                           "\x78\xda"sv,
                                           "Salted__"sv,
                                           "\xfe\xed\xfe\xed"sv,
                                           "openssh-key-v1"sv,
                                           "PuTTY-User-Key-File-"sv};
    if (is_binary_private_key(bytes) ||
        std::ranges::any_of(starts, [&](std::string_view start) { return bytes.starts_with(start); })) {
        return true;
    }
    size_t printable = 0;
    size_t zeros = 0;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte < 0x7f) || byte == '\t' || byte == '\n' || byte == '\r' || byte >= 0xc2) ++printable;
        if (byte == 0) ++zeros;
    }
    return (printable + zeros) * 10 >= bytes.size() * 9 && printable * 20 >= bytes.size() * 9;
}

/// The bytes that a line of a hex dump shows, as `xxd`, `hexdump -C` and `od -t x1` or `od -x` write them: groups of
/// hex digits of one width, after an offset, and before the dump's own column of characters. Nothing for a line of
/// fewer groups.
std::optional<std::string> dumped_digits(std::string_view line, size_t& width) {
    constexpr size_t fewest_groups = 4;
    std::vector<std::string_view> groups;
    for (size_t at = 0; at < line.size();) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        const size_t end = std::min(line.find_first_of(" \t", at), line.size());
        if (end > at) groups.push_back(line.substr(at, end - at));
        at = end;
    }
    // An offset comes first, with a colon after it or wider than the groups.
    if (groups.size() > 1 && (groups[0].ends_with(':') || groups[0].size() > groups[1].size()))
        groups.erase(groups.begin());
    if (groups.size() < fewest_groups) return std::nullopt;
    width = groups[0].size();
    if (width % 2 != 0 || width > 8) return std::nullopt;
    std::string digits;
    for (const std::string_view group : groups) {
        if (group.size() != width || !std::ranges::all_of(group, [](char c) { return hex_value(c) >= 0; })) break;
        digits += group;
    }
    if (digits.size() < fewest_groups * width) return std::nullopt;
    return digits;
}

/// The bytes of a hex dump's run of lines, from `start`, and where the run ends: in the order of its digits, or with
/// each two bytes swapped, as the groups of four that `od -x` writes show a little-endian machine's words.
struct HexDump {
    std::string bytes;
    std::string swapped;
    size_t end;
};

HexDump hex_dump(std::string_view text, size_t start) {
    HexDump dump{.end = start};
    std::string digits;
    size_t width = 0;
    for (size_t at = start; at < text.size();) {
        const size_t line_end = std::min(text.find('\n', at), text.size());
        size_t line_width = 0;
        const auto line = dumped_digits(text.substr(at, line_end - at), line_width);
        if (!line || (width != 0 && line_width != width)) break;
        width = line_width;
        digits += *line;
        dump.end = line_end;
        at = line_end + 1;
    }
    dump.bytes = decode_hex(digits, 0);
    if (width == 4) {
        dump.swapped = dump.bytes;
        for (size_t at = 0; at + 1 < dump.swapped.size(); at += 2) std::swap(dump.swapped[at], dump.swapped[at + 1]);
    }
    return dump;
}

constexpr std::string_view base32_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

/// Symbols of RFC 4648's base32 after the first `skip`, eight to five bytes.
std::string decode_base32(std::string_view symbols, size_t skip) {
    std::string bytes;
    uint64_t bits = 0;
    int count = 0;
    for (const char c : symbols.substr(skip)) {
        bits = bits << 5 | static_cast<uint64_t>(c >= 'A' ? c - 'A' : c - '2' + 26);
        if ((count += 5) >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>(bits >> count & 0xff));
        }
    }
    return bytes;
}

void append_code(std::string& text, uint32_t code) {
    if (code < 0x80) {
        text.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        text.push_back(static_cast<char>(0xc0 | code >> 6));
        text.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    } else {
        text.push_back(static_cast<char>(0xe0 | (code >> 12 & 0x0f)));
        text.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3f)));
        text.push_back(static_cast<char>(0x80 | (code & 0x3f)));
    }
}

/// The value of `count` digits of `base` at `from`, or nothing.
std::optional<uint32_t> digits_at(std::string_view text, size_t from, size_t count, int base) {
    if (from + count > text.size()) return std::nullopt;
    uint32_t value = 0;
    for (const char c : text.substr(from, count)) {
        const int digit = base == 16 ? hex_value(c) : c >= '0' && c < '0' + base ? c - '0' : -1;
        if (digit < 0) return std::nullopt;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    return value;
}

/// The escape at `at`, if one is there: the code it stands for and its length.
std::optional<std::pair<uint32_t, size_t>> escape_at(std::string_view text, size_t at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with('%')) {
        if (const auto code = digits_at(text, at + 1, 2, 16)) return std::pair{*code, size_t{3}};
    } else if (rest.starts_with("&#x") || rest.starts_with("&#X")) {
        const size_t end = rest.find(';');
        if (end != std::string_view::npos && end > 3 && end <= 9) {
            if (const auto code = digits_at(rest, 3, end - 3, 16)) return std::pair{*code, end + 1};
        }
    } else if (rest.starts_with("&#")) {
        const size_t end = rest.find(';');
        if (end != std::string_view::npos && end > 2 && end <= 9) {
            if (const auto code = digits_at(rest, 2, end - 2, 10)) return std::pair{*code, end + 1};
        }
    } else if (rest.starts_with('\\') && rest.size() > 1) {
        if (rest[1] == 'x') {
            if (const auto code = digits_at(rest, 2, 2, 16)) return std::pair{*code, size_t{4}};
        } else if (rest[1] == 'u') {
            if (const auto code = digits_at(rest, 2, 4, 16)) return std::pair{*code, size_t{6}};
        } else if (const auto code = digits_at(rest, 1, 3, 8)) {
            return std::pair{*code, size_t{4}};
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> unescaped_text(std::string_view text) {
    // One escape may carry what parts a name from its value, as `password%3Dx` does.
    constexpr size_t fewest_escapes = 1;
    size_t escapes = 0;
    for (size_t at = text.find_first_of("%&\\"); at != std::string_view::npos && escapes < fewest_escapes;
         at = text.find_first_of("%&\\", at + 1)) {
        if (escape_at(text, at)) ++escapes;
    }
    if (escapes < fewest_escapes) return std::nullopt;
    std::string plain;
    plain.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto escape = std::string_view("%&\\").contains(text[at]) ? escape_at(text, at) : std::nullopt;
        if (!escape || escape->first > 0xffff) {
            plain.push_back(text[at++]);
            continue;
        }
        append_code(plain, escape->first);
        at += escape->second;
    }
    return plain;
}

std::optional<EncodedCopy> find_encoded_copy(std::string_view text,
                                             const std::function<bool(std::string_view bytes)>& judge) {
    // Lists of bytes in code and hex dumps first: their digits would read as runs too short to be anything.
    constexpr size_t shortest_list = 16;
    for (size_t line = 0; line < text.size();) {
        const HexDump dump = hex_dump(text, line);
        for (const std::string& bytes : {dump.bytes, dump.swapped}) {
            if (bytes.size() >= shortest_list && worth_judging(bytes) && judge(bytes))
                return EncodedCopy{line, dump.end};
        }
        const size_t next = text.find('\n', std::max(line, dump.end));
        line = next == std::string_view::npos ? text.size() : next + 1;
    }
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
        // Base32 is upper-case letters and digits from 2 to 7, in stretches of the run.
        for (size_t from = 0; from < symbols.size();) {
            const size_t to = std::min(symbols.find_first_not_of(base32_alphabet, from), symbols.size());
            const std::string_view stretch = std::string_view(symbols).substr(from, to - from);
            for (size_t skip = 0; stretch.size() >= shortest_base64 && skip < 8; ++skip) {
                if (decoded(decode_base32(stretch, skip))) return EncodedCopy{start, end};
            }
            from = to + 1;
        }
    }
    return std::nullopt;
}

}  // namespace tessaron
