/*
 * Appends JSON to one string, putting in the commas, line breaks and escapes that each value
 * needs. Scalars, strings and opening brackets pass through `literal`, where `begin_value` works
 * out the separator from the depth and two flags. Callers must pair each opening with its closing
 * and give each key one value, as nothing here checks that.
 */
#include "base/json_writer.h"

#include <cmath>

#include "base/utf8.h"

namespace tessaron::json {
namespace {

/// The size of the start of `text` that is ASCII and needs no escape.
size_t plain_prefix_size(std::string_view text) {
    // As signed chars, the bytes from 80 up are negative and so compare below the space: one test
    // stops at them and at control characters.
    const char* const end = text.data() + text.size();
    const char* at = text.data();
    while (at != end && static_cast<signed char>(*at) >= ' ' && *at != '"' && *at != '\\') ++at;
    return at - text.data();
}

void append_escaped(std::string& out, char32_t code) {
    switch (code) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (code < ' ') {
                out += fmt::format("\\u{:04x}", static_cast<uint32_t>(code));
            } else {
                append_char(out, code);
            }
    }
}

}  // namespace

void Writer::key(std::string_view name) {
    string(name);
    text_ += pretty_ ? ": " : ":";
    after_key_ = true;
}

void Writer::number(int64_t integer) {
    literal(fmt::format_int(integer).c_str());
}

void Writer::number(uint64_t integer) {
    literal(fmt::format_int(integer).c_str());
}

// Formatted as a float, so that 0.1f gives 0.1 and not the longer digits of its double.
void Writer::number(float fraction) {
    this->fraction(std::isfinite(fraction), fmt::to_string(fraction));
}

void Writer::number(double fraction) {
    this->fraction(std::isfinite(fraction), fmt::to_string(fraction));
}

void Writer::string(std::string_view text) {
    // Only the opening quote goes through `literal`, so the separator is written once; the rest is
    // appended directly.
    literal("\"");
    for (;;) {
        const size_t plain = plain_prefix_size(text);
        text_ += text.substr(0, plain);
        if (plain == text.size()) break;
        const DecodedChar next = decode_char(text.substr(plain));
        if (next.valid) {
            append_escaped(text_, next.code);
        } else {
            // A byte that is no part of UTF-8, such as one of a file name, keeps its identity as a lone surrogate.
            for (const char byte : text.substr(plain, next.size)) {
                text_ += fmt::format("\\u{:04x}", byte_escape_base | static_cast<uint8_t>(byte));
            }
        }
        text.remove_prefix(plain + next.size);
    }
    text_ += '"';
}

void Writer::value(const Value& value) {
    switch (value.kind()) {
        case boost::json::kind::null: return null();
        case boost::json::kind::bool_: return boolean(value.get_bool());
        case boost::json::kind::int64: return number(value.get_int64());
        case boost::json::kind::uint64: return number(value.get_uint64());
        case boost::json::kind::double_: return number(value.get_double());
        case boost::json::kind::string: return string(value.get_string());
        case boost::json::kind::array:
            begin_array();
            for (const Value& item : value.get_array()) this->value(item);
            return end_array();
        case boost::json::kind::object:
            begin_object();
            for (const auto& entry : value.get_object()) {
                key(entry.key());
                this->value(entry.value());
            }
            return end_object();
    }
}

// A value after a key needs no separator, as the key had it, and neither does one at the top
// level. In compact `{"a":1,"b":2}` the key `a` clears `first_in_container_`, and the key `b`
// therefore gets the comma.
void Writer::begin_value() {
    if (std::exchange(after_key_, false) || depth_ == 0) return;
    if (!std::exchange(first_in_container_, false)) text_ += ',';
    break_line();
}

void Writer::break_line() {
    if (pretty_) text_.append("\n").append(2 * depth_, ' ');
}

void Writer::open(char bracket) {
    // Written before the depth grows, so the separator and indent are those of the enclosing
    // container.
    literal({&bracket, 1});
    ++depth_;
    first_in_container_ = true;
}

void Writer::close(char bracket) {
    --depth_;
    // A flag still set means an empty container, which closes on the same line as `[]`. It is
    // cleared either way, so that in `[[],1]` the 1 gets its comma.
    if (!std::exchange(first_in_container_, false)) break_line();
    text_ += bracket;
}

void Writer::literal(std::string_view text) {
    begin_value();
    text_ += text;
}

void Writer::fraction(bool finite, std::string digits) {
    // Keeps a whole number a fraction when read back: 3 becomes `3.0`, while `1e+20` already shows
    // it. JSON has no infinity or NaN, so those become null.
    if (digits.find_first_of(".e") == std::string::npos) digits += ".0";
    literal(finite ? digits : "null");
}

}  // namespace tessaron::json
