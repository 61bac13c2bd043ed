#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "base/result.h"

// JSON of no fixed shape. For records, and for writing, see record.h.

namespace tessaron::json {

using Value = boost::json::value;
using Object = boost::json::object;
using Array = boost::json::array;

/// Bytes that are not UTF-8, escaped in a string as the lone surrogates U+DC80 to U+DCFF.
inline constexpr uint32_t byte_escape_base = 0xDC00;

/// Parses one value, nested at most 128 deep. Errors end with their line and column. Of two equal keys the last holds.
/// A lone surrogate escape of a byte (`byte_escape_base`) gives that byte.
Result<Value> parse(std::string_view text);

/// The same for a value that will be read as records: a repeated key is kept, behind `repeated_key_mark`, so that the
/// record can refuse it.
Result<Value> parse_keeping_repeats(std::string_view text);
inline constexpr char repeated_key_mark = '\xFF';  // never part of UTF-8

/// A member of `value`; null when there is none or `value` is no object, so that lookups can be chained.
const Value& member(const Value& value, std::string_view key);
/// An element of `value`, likewise.
const Value& element(const Value& value, size_t index);

/// None when the value is of another type or out of range.
std::optional<std::string_view> as_text(const Value& value);
std::optional<bool> as_bool(const Value& value);
std::optional<int64_t> as_int(const Value& value);
std::optional<uint64_t> as_uint(const Value& value);
std::optional<double> as_double(const Value& value);

}  // namespace tessaron::json
