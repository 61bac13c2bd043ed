#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <botan/secmem.h>

#include "base/result.h"

// The data types of RFC 4251, of which key files and agent messages are made.

namespace tessaron::ssh {

/// Bytes that are zeroed whenever their memory is given back, also as they grow.
using KeyBytes = std::basic_string<char, std::char_traits<char>, Botan::secure_allocator<char>>;

class WireWriter {
public:
    WireWriter& raw(std::string_view bytes) {
        bytes_ += bytes;
        return *this;
    }
    WireWriter& byte(uint8_t value) {
        bytes_ += static_cast<char>(value);
        return *this;
    }
    WireWriter& number(uint32_t value) { return byte(value >> 24).byte(value >> 16).byte(value >> 8).byte(value); }
    WireWriter& string(std::string_view bytes) { return number(bytes.size()).raw(bytes); }

    std::string_view bytes() const { return bytes_; }

private:
    KeyBytes bytes_;
};

/// What it gives points into the bytes that it reads.
class WireReader {
public:
    explicit WireReader(std::string_view bytes) : rest_(bytes) {}

    Result<std::string_view> raw(size_t size) {
        if (size > rest_.size()) return fail("the data ends too early");
        return std::exchange(rest_, rest_.substr(size)).substr(0, size);
    }
    Result<uint32_t> number() {
        uint32_t value = 0;
        for (const char byte : TRY(raw(4))) value = value << 8 | static_cast<uint8_t>(byte);
        return value;
    }
    Result<std::string_view> string() { return raw(TRY(number())); }

    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};

}  // namespace tessaron::ssh
