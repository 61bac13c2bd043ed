#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// ZMODEM on the wire: headers, and the data subpackets that follow some of them.

namespace tessaron::zmodem {

enum class Frame : uint8_t {
    zrqinit = 0,
    zrinit = 1,
    zack = 3,
    zfile = 4,
    zskip = 5,
    znak = 6,
    zabort = 7,
    zfin = 8,
    zrpos = 9,
    zdata = 10,
    zeof = 11,
    zferr = 12,
};

enum class SubpacketEnd : char {
    zcrce = 'h',  ///< ends the frame
    zcrcg = 'i',  ///< more follows
    zcrcq = 'j',  ///< more follows; acknowledge
    zcrcw = 'k',  ///< ends the frame; acknowledge
};

/// The abilities that a receiver names in the word of its ZRINIT header.
namespace zrinit {
inline constexpr uint32_t full_duplex = 0x01U << 24;
inline constexpr uint32_t overlapped_io = 0x02U << 24;
inline constexpr uint32_t crc32 = 0x20U << 24;
inline constexpr uint32_t escape_controls = 0x40U << 24;
}  // namespace zrinit

/// Five of these in a row end a session, from either side.
inline constexpr std::string_view cancel_run = "\x18\x18\x18\x18\x18";

enum class Crc { crc16, crc32 };

/// The flow-control bytes are always escaped, and so is every ASCII control character: should the receiver die, what
/// is on its way falls to the shell, where a line end would run it and Ctrl+D would log out.
enum class Escaping {
    ascii_controls,
    all_controls,  ///< also those with the high bit set
};

std::string zdle_escape(std::string_view bytes, Escaping escaping);
std::string hex_header(Frame type, uint32_t word = 0);
std::string bin32_header(Frame type, uint32_t word, Escaping escaping);
std::string data_subpacket(std::string_view data, SubpacketEnd end, Escaping escaping);

struct Header {
    Frame type;
    uint32_t word;  ///< a position or flags
    Crc crc;        ///< that of the subpackets which follow
};

/// Takes the next sound header, and what lies before it, off `stream`. When there is none, only the last few bytes
/// are left, in which one may have begun.
std::optional<Header> parse_header(std::string_view& stream);

struct Subpacket {
    std::string data;
    SubpacketEnd end;

    bool ends_frame() const { return end == SubpacketEnd::zcrce || end == SubpacketEnd::zcrcw; }
};

/// Takes the subpacket at the start of `stream` off it. One that is damaged or cut off is left there.
std::optional<Subpacket> parse_subpacket(std::string_view& stream, Crc crc);

}  // namespace tessaron::zmodem
