/*
 * Parses JSON text into Boost values and reads those values without an exception for a wrong type.
 * Text that is UTF-8 first has its escaped bytes put back, then Boost's event parser drives a
 * builder that assembles the value on a stack. That first pass also decides whether the parser
 * accepts bytes that are not UTF-8. Lookups answer a missing member with a shared null, and
 * conversions answer a wrong kind with nothing, so a chain of them needs one check, at its end.
 */
#include "base/json.h"

#include <set>

#include <boost/json/basic_parser_impl.hpp>
#include <boost/json/value_stack.hpp>

#include "base/json_location.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tessaron::json {
namespace {

/// Builds a value from the parser's events. Unlike Boost's own builder it can keep repeated keys, and it rounds
/// fractions correctly.
class Builder {
public:
    using Error = boost::json::error_code;
    using Text = boost::json::string_view;

    // Limits that `basic_parser` requires of its handler; it fails on text that exceeds one.
    static constexpr size_t max_object_size = Object::max_size();
    static constexpr size_t max_array_size = Array::max_size();
    static constexpr size_t max_key_size = boost::json::string::max_size();
    static constexpr size_t max_string_size = boost::json::string::max_size();

    explicit Builder(bool keep_repeats) : keep_repeats_(keep_repeats) { stack_.reset(); }

    // To be called only after a complete parse, when exactly one value is left on the stack.
    Value take() { return stack_.release(); }

    bool on_object_begin(Error&) { return seen_keys_.emplace_back(), true; }
    bool on_object_end(size_t size, Error&) { return seen_keys_.pop_back(), stack_.push_object(size), true; }
    bool on_array_end(size_t size, Error&) { return stack_.push_array(size), true; }
    bool on_string_part(Text part, size_t, Error&) { return stack_.push_chars(part), true; }
    bool on_string(Text part, size_t, Error&) { return stack_.push_string(part), true; }
    // A key or a number may come in parts. They gather in `token_` until the last event, which
    // must empty it for the next key or number.
    bool on_key_part(Text part, size_t, Error&) { return token_ += part, true; }
    bool on_number_part(Text part, Error&) { return token_ += part, true; }
    bool on_int64(int64_t number, Text, Error&) { return token_.clear(), stack_.push_int64(number), true; }
    bool on_uint64(uint64_t number, Text, Error&) { return token_.clear(), stack_.push_uint64(number), true; }
    bool on_bool(bool flag, Error&) { return stack_.push_bool(flag), true; }
    bool on_null(Error&) { return stack_.push_null(), true; }

    // The set holds keys without their mark, so each repeat is recognized: `{"a":1,"a":2}` gives
    // the keys `a` and `\xFFa`. Each open object has its own set, so equal keys in nested objects
    // are no repeats.
    bool on_key(Text part, size_t, Error&) {
        std::string key = std::exchange(token_, {}).append(part);
        if (keep_repeats_ && !seen_keys_.back().insert(key).second) key.insert(key.begin(), repeated_key_mark);
        stack_.push_key(key);
        return true;
    }

    // The parser's `rough` may be off in its last digits, so the whole text is parsed again;
    // `rough` stands only where that gives nothing.
    bool on_double(double rough, Text part, Error&) {
        stack_.push_double(parse_number<double>(std::exchange(token_, {}).append(part)).value_or(rough));
        return true;
    }

    static bool on_document_begin(Error&) { return true; }
    static bool on_document_end(Error&) { return true; }
    static bool on_array_begin(Error&) { return true; }
    static bool on_comment_part(Text, Error&) { return true; }
    static bool on_comment(Text, Error&) { return true; }

private:
    const bool keep_repeats_;
    boost::json::value_stack stack_;
    std::string token_;
    std::vector<std::set<std::string>> seen_keys_;
};

std::optional<uint32_t> hex4(std::string_view text, size_t at) {
    if (at + 4 > text.size()) return std::nullopt;
    return parse_number<uint32_t>(text.substr(at, 4), 16);
}

/// The text with each lone surrogate escape of a byte replaced by that byte; nothing when it holds none.
std::optional<std::string> unescape_bytes(std::string_view text) {
    if (!text.contains("\\ud") && !text.contains("\\uD")) return std::nullopt;
    std::string out;
    out.reserve(text.size());
    bool in_string = false;
    bool changed = false;
    for (size_t at = 0; at < text.size();) {
        const char c = text[at];
        // An escaped quote never gets here, as the step for its backslash copies both characters.
        if (c == '"') in_string = !in_string;
        if (!in_string || c != '\\' || at + 1 == text.size()) {
            out += c;
            ++at;
            continue;
        }
        const std::optional<uint32_t> code = text[at + 1] == 'u' ? hex4(text, at + 2) : std::nullopt;
        size_t size = code ? 6 : 2;
        if (code && *code >= 0xD800 && *code < 0xDC00) {
            // A pair stands for one character, whatever its second half.
            const std::optional<uint32_t> low = text.substr(at + 6, 2) == "\\u" ? hex4(text, at + 8) : std::nullopt;
            if (low && *low >= 0xDC00 && *low < 0xE000) size = 12;
        } else if (code && *code >= (byte_escape_base | 0x80) && *code <= (byte_escape_base | 0xFF)) {
            out += static_cast<char>(*code & 0xFF);
            at += 6;
            changed = true;
            continue;
        }
        out += text.substr(at, size);
        at += size;
    }
    // When nothing was replaced nothing is returned, which keeps the parser strict about UTF-8.
    return changed ? std::optional(std::move(out)) : std::nullopt;
}

Result<Value> parse_text(std::string_view given, bool keep_repeats) {
    // The bytes of escapes enter strings only; raw bytes that are not UTF-8 stay refused.
    const std::optional<std::string> unescaped = is_utf8(given) ? unescape_bytes(given) : std::nullopt;
    const std::string_view text = unescaped ? std::string_view(*unescaped) : given;
    boost::json::basic_parser<Builder> parser(
        boost::json::parse_options{.max_depth = 128, .allow_invalid_utf8 = unescaped.has_value()}, keep_repeats);
    boost::json::error_code error;
    const size_t used = parser.write_some(false, text.data(), text.size(), error);
    // Stopping short without an error means that more follows the value: for `1x`, `used` is 1,
    // and offset 2 is described as column 2, where the `x` stands.
    if (!error && used == text.size()) return parser.handler().take();
    return fail("{} {}", error ? error.message() : "trailing characters", describe_position(text, used + 1));
}

const Value& null_value() {
    // Static, since `member` and `element` hand out references to it.
    static const Value null;
    return null;
}

}  // namespace

Result<Value> parse(std::string_view text) {
    return parse_text(text, false);
}

Result<Value> parse_keeping_repeats(std::string_view text) {
    return parse_text(text, true);
}

// The reference points into `value`, which must outlive it.
const Value& member(const Value& value, std::string_view key) {
    const Value* found = value.is_object() ? value.get_object().if_contains(key) : nullptr;
    return found ? *found : null_value();
}

const Value& element(const Value& value, size_t index) {
    const Value* found = value.is_array() ? value.get_array().if_contains(index) : nullptr;
    return found ? *found : null_value();
}

// The view is into `value`, and holds only while that lives unchanged.
std::optional<std::string_view> as_text(const Value& value) {
    if (!value.is_string()) return std::nullopt;
    return std::string_view(value.get_string());
}

std::optional<bool> as_bool(const Value& value) {
    if (!value.is_bool()) return std::nullopt;
    return value.get_bool();
}

// The parser gives int64 where a number fits and uint64 above that, so 9223372036854775808 is none
// here. Fractions are none too, even 2.0.
std::optional<int64_t> as_int(const Value& value) {
    if (value.is_int64()) return value.get_int64();
    if (value.is_uint64() && std::in_range<int64_t>(value.get_uint64())) return value.get_uint64();
    return std::nullopt;
}

// A parsed 5 is of kind int64, so that kind counts as well unless negative.
std::optional<uint64_t> as_uint(const Value& value) {
    if (value.is_uint64()) return value.get_uint64();
    if (value.is_int64() && value.get_int64() >= 0) return value.get_int64();
    return std::nullopt;
}

// Takes integers too, which may be rounded past 2^53: 9007199254740993 gives 9007199254740992.
std::optional<double> as_double(const Value& value) {
    if (!value.is_number()) return std::nullopt;
    return value.to_number<double>();
}

}  // namespace tessaron::json
