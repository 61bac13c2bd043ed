/*
 * Turns a listing of distributions into names: `decode` picks the encoding, then each line is
 * trimmed and kept only if it can be a name. An empty line, one with a blank inside, such as a
 * message, and one over 64 bytes are dropped without an error. Order and duplicates stay as
 * printed.
 */
#include "platform/windows/wsl.h"

#include <cstring>
#include <sstream>

#include "platform/ascii.h"
#include "platform/windows/win32.h"

namespace tessaron::platform::windows {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// The length is given because the zero byte would otherwise end the string.
constexpr std::string_view padding{" \t\r\0", 4};
constexpr std::size_t longest_name = 64;

bool looks_like_utf16(std::string_view bytes) {
    int zeros = 0;
    // ASCII in little-endian UTF-16 has a zero in every second byte: "Debian" yields six and plain
    // UTF-8 text none, so four settle it.
    for (std::size_t at = 1; at < bytes.size() && at < 32; at += 2) zeros += bytes[at] == '\0' ? 1 : 0;
    return zeros >= 4;
}

std::wstring decode(std::string_view bytes) {
    if (!looks_like_utf16(bytes)) return to_wide(bytes);
    std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(wchar_t));
    return text;
}

}  // namespace

std::vector<std::string> parse_wsl_distributions(std::string_view output) {
    std::vector<std::string> names;
    std::istringstream lines(to_utf8(decode(output)));
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(byte_order_mark)) line.erase(0, byte_order_mark.size());
        const std::string_view name = ascii::trim(line, padding);
        if (!name.empty() && name.size() <= longest_name && !name.contains(' ')) names.emplace_back(name);
    }
    return names;
}

}  // namespace tessaron::platform::windows
