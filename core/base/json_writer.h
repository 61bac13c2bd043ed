#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"

namespace tessaron::json {

enum class Style { compact, pretty };

/// Writes JSON text. A fraction takes its shortest form, and each byte that is not part of UTF-8 becomes the lone
/// surrogate escape "\\udcXX" (XX the byte, 80 to ff), which `parse` turns back into that byte. Text that is UTF-8
/// travels as it is.
class Writer {
public:
    explicit Writer(Style style) : pretty_(style == Style::pretty) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    void key(std::string_view name);

    void null() { literal("null"); }
    void boolean(bool flag) { literal(flag ? "true" : "false"); }
    void number(int64_t integer);
    void number(uint64_t integer);
    void number(float fraction);
    void number(double fraction);
    void string(std::string_view text);
    void value(const Value& value);

    std::string take() { return std::move(text_); }

private:
    void begin_value();
    void break_line();
    void open(char bracket);
    void close(char bracket);
    void literal(std::string_view text);
    void fraction(bool finite, std::string digits);

    std::string text_;
    const bool pretty_;
    size_t depth_ = 0;
    bool first_in_container_ = true;
    bool after_key_ = false;
};

}  // namespace tessaron::json
