#include "terminal/zmodem/framing.h"

#include <boost/crc.hpp>

#include "base/base64.h"
#include "base/text.h"

namespace tessaron::zmodem {
namespace {

constexpr char zdle = '\x18';
constexpr char xon = '\x11';
constexpr std::string_view header_start = "*\x18";
constexpr size_t header_body_size = 5;
constexpr size_t longest_header = 24;
constexpr size_t longest_subpacket = 8192;

std::string little_endian(uint32_t word) {
    return {static_cast<char>(word), static_cast<char>(word >> 8), static_cast<char>(word >> 16),
            static_cast<char>(word >> 24)};
}

/// The checksum of `bytes` and then `end`, in its order on the wire.
std::string checksum(Crc kind, std::string_view bytes, std::string_view end = {}) {
    const auto sum_by = [&](auto crc) {
        crc.process_bytes(bytes.data(), bytes.size());
        crc.process_bytes(end.data(), end.size());
        return crc.checksum();
    };
    if (kind == Crc::crc32) return little_endian(sum_by(boost::crc_32_type()));
    const auto sum = sum_by(boost::crc_optimal<16, 0x1021, 0, 0, false, false>());
    return {static_cast<char>(sum >> 8), static_cast<char>(sum)};
}

size_t checksum_size(Crc kind) {
    return kind == Crc::crc32 ? 4 : 2;
}

std::string header_body(Frame type, uint32_t word) {
    return static_cast<char>(type) + little_endian(word);
}

bool needs_escape(uint8_t byte, Escaping escaping) {
    if (escaping == Escaping::all_controls) return (byte & 0x60) == 0;
    return byte < 0x20 || byte == 0x90 || byte == 0x91 || byte == 0x93;
}

/// XON and XOFF, which a line may insert anywhere.
bool is_flow_control(char byte) {
    return (byte & 0x7F) == 0x11 || (byte & 0x7F) == 0x13;
}

struct Symbol {
    char byte;
    bool ends_subpacket = false;
};

std::optional<Symbol> take_symbol(std::string_view& stream) {
    for (bool escaped = false; !stream.empty();) {
        const char byte = stream.front();
        stream.remove_prefix(1);
        if (is_flow_control(byte)) continue;
        if (!escaped && byte != zdle) return Symbol{byte};
        if (!std::exchange(escaped, true)) continue;
        if (byte >= 'h' && byte <= 'k') return Symbol{byte, true};
        if (byte == 'l') return Symbol{'\x7F'};
        if (byte == 'm') return Symbol{'\xFF'};
        return Symbol{static_cast<char>(byte ^ 0x40)};
    }
    return std::nullopt;
}

std::optional<std::string> take_escaped(std::string_view& stream, size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
        const auto symbol = take_symbol(stream);
        if (!symbol || symbol->ends_subpacket) return std::nullopt;
        bytes += symbol->byte;
    }
    return bytes;
}

std::optional<std::string> take_hex(std::string_view& stream, size_t count) {
    std::string bytes;
    for (; bytes.size() < count; stream.remove_prefix(2)) {
        const auto byte = stream.size() < 2 ? std::nullopt : parse_number<uint8_t>(stream.substr(0, 2), 16);
        if (!byte) return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    stream = trim_start(stream, "\r\n\x8A\x11");
    return bytes;
}

/// `stream` begins with the letter that names the header's form.
std::optional<Header> take_header(std::string_view& stream) {
    if (stream.empty() || stream.front() < 'A' || stream.front() > 'C') return std::nullopt;
    const char form = stream.front();
    stream.remove_prefix(1);
    const Crc crc = form == 'C' ? Crc::crc32 : Crc::crc16;
    const size_t size = header_body_size + checksum_size(crc);
    const auto bytes = form == 'B' ? take_hex(stream, size) : take_escaped(stream, size);
    if (!bytes || !bytes->ends_with(checksum(crc, bytes->substr(0, header_body_size)))) return std::nullopt;
    uint32_t word = 0;
    for (size_t i = header_body_size - 1; i > 0; --i) word = word << 8 | static_cast<uint8_t>((*bytes)[i]);
    return Header{static_cast<Frame>(bytes->front()), word, crc};
}

}  // namespace

std::string zdle_escape(std::string_view bytes, Escaping escaping) {
    std::string escaped;
    escaped.reserve(bytes.size() + bytes.size() / 3);
    for (const char byte : bytes) {
        const bool escapes = needs_escape(static_cast<uint8_t>(byte), escaping);
        if (escapes) escaped += zdle;
        escaped += escapes ? static_cast<char>(byte ^ 0x40) : byte;
    }
    return escaped;
}

std::string hex_header(Frame type, uint32_t word) {
    const std::string body = header_body(type, word);
    std::string header = std::string{'*', '*', zdle, 'B'} + hex_encode(body + checksum(Crc::crc16, body)) + "\r\n";
    if (type != Frame::zabort && type != Frame::zfin) header += xon;
    return header;
}

std::string bin32_header(Frame type, uint32_t word, Escaping escaping) {
    const std::string body = header_body(type, word);
    return std::string{'*', zdle, 'C'} + zdle_escape(body + checksum(Crc::crc32, body), escaping);
}

std::string data_subpacket(std::string_view data, SubpacketEnd end, Escaping escaping) {
    const std::string mark{static_cast<char>(end)};
    return zdle_escape(data, escaping) + zdle + mark + zdle_escape(checksum(Crc::crc32, data, mark), escaping);
}

std::optional<Header> parse_header(std::string_view& stream) {
    for (size_t at = stream.find(header_start); at != std::string_view::npos; at = stream.find(header_start, at + 1)) {
        std::string_view rest = stream.substr(at + header_start.size());
        if (const auto header = take_header(rest)) {
            stream = rest;
            return header;
        }
    }
    if (stream.size() > longest_header) stream.remove_prefix(stream.size() - longest_header);
    return std::nullopt;
}

std::optional<Subpacket> parse_subpacket(std::string_view& stream, Crc crc) {
    std::string_view rest = stream;
    std::string data;
    auto symbol = take_symbol(rest);
    for (; symbol && !symbol->ends_subpacket && data.size() < longest_subpacket; symbol = take_symbol(rest)) {
        data += symbol->byte;
    }
    if (!symbol || !symbol->ends_subpacket) return std::nullopt;
    if (take_escaped(rest, checksum_size(crc)) != checksum(crc, data, {&symbol->byte, 1})) return std::nullopt;
    stream = rest;
    return Subpacket{std::move(data), static_cast<SubpacketEnd>(symbol->byte)};
}

}  // namespace tessaron::zmodem
