/*
 * Percent-encodes byte by byte, so a UTF-8 "é" becomes "%C3%A9".
 */
#include "base/percent.h"

#include <fmt/format.h>

#include "base/text.h"

namespace tessaron {

std::string percent_encode_component(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if (is_ascii_alphanumeric(c) || std::string_view("-._~").contains(c)) {
            encoded += c;
        } else {
            // Where char is signed, a byte from 0x80 up would format as negative without the cast.
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
        }
    }
    return encoded;
}

}  // namespace tessaron
