/*
 * Reads parsed JSON into typed members and words the errors. A record's table fills a KeyReader
 * with type-erased targets, which then takes the values from an object by name or from an array by
 * order. On failure each container adds the position of the failing value while the error travels
 * outwards, and read_text turns that path into a place in the source text. Members read before a
 * failure keep their new values, so a caller must drop the target on error.
 */
#include "base/record.h"

#include <algorithm>

#include "base/json_location.h"

namespace tessaron::json {
namespace {

// The path starts empty, which means the value being read itself; the containers around it add
// their positions later.
template <class... Args>
std::unexpected<ReadError> refuse(fmt::format_string<Args...> format, Args&&... args) {
    return std::unexpected(ReadError{fmt::format(format, std::forward<Args>(args)...)});
}

/// A text is never quoted, since it may be a secret under the wrong key.
std::string describe(const Value& value) {
    if (value.is_null()) return "null";
    if (value.is_string()) return "string";
    if (value.is_array()) return "sequence";
    if (value.is_object()) return "map";
    const char* kind = value.is_bool() ? "boolean" : value.is_double() ? "floating point" : "integer";
    return fmt::format("{} `{}`", kind, to_text(value));
}

// Copies the whole tree, since a repeat can sit at any depth.
Value without_repeats(const Value& value) {
    if (const Array* array = value.if_array()) {
        Array copy;
        for (const Value& item : *array) copy.push_back(without_repeats(item));
        return copy;
    }
    if (const Object* object = value.if_object()) {
        Object copy;
        // Keys that are equal once the mark is gone share one entry, and the last of them wins.
        for (const auto& entry : *object)
            copy[detail::without_repeat_mark(entry.key())] = without_repeats(entry.value());
        return copy;
    }
    return value;
}

}  // namespace

ReadResult wrong_type(const Value& found, std::string_view expected) {
    return refuse("invalid type: {}, expected {}", describe(found), expected);
}

ReadResult Codec<bool>::read(const Value& json, bool& flag) {
    if (!json.is_bool()) return wrong_type(json, "a boolean");
    flag = json.get_bool();
    return {};
}

ReadResult Codec<std::string>::read(const Value& json, std::string& text) {
    if (!json.is_string()) return wrong_type(json, "a string");
    text = std::string_view(json.get_string());
    return {};
}

ReadResult Codec<Value>::read(const Value& json, Value& value) {
    value = without_repeats(json);
    return {};
}

namespace detail {

// Appending on the way out puts the innermost position first: a bad element 2 in the list at entry
// 1 of an object gives {2, 1}.
ReadResult Target::read(const Value& json, size_t position) const {
    ReadResult result = reader(json, place);
    if (!result) result.error().path.push_back(position);
    return result;
}

ReadResult KeyReader::read(const Value& json, std::string_view record) {
    if (json.is_object()) return read_object(json.get_object());
    if (json.is_array()) return read_array(json.get_array(), record);
    return wrong_type(json, fmt::format("struct {}", record));
}

// Unknown keys are passed over before the repeat check, so only a key of the table can be refused
// as duplicate.
ReadResult KeyReader::read_object(const Object& object) {
    for (const auto& entry : object) {
        // Positions count every entry, skipped ones too, because they are later looked up in the
        // source text.
        const auto position = static_cast<size_t>(&entry - object.begin());
        const auto key = std::ranges::find(keys_, without_repeat_mark(entry.key()), &Key::name);
        if (key == keys_.end()) continue;
        // Marks the key and tells whether it was marked before, in one step. The error carries
        // this entry's position, so it points at the repetition and not at the first use.
        if (std::exchange(key->seen, true)) {
            return std::unexpected(ReadError{fmt::format("duplicate field `{}`", key->name), {position}});
        }
        if (auto done = key->target.read(entry.value(), position); !done) return done;
    }
    for (const Key& key : keys_) {
        if (key.required && !key.seen) return refuse("missing field `{}`", key.name);
    }
    return {};
}

// Elements belong to keys by index, so reordering a table changes what an array means. An array
// may end early if no key after its end is required there; with two required keys, [5] reads the
// first and fails with "invalid length 1".
ReadResult KeyReader::read_array(const Array& array, std::string_view record) {
    const auto wrong_length = [&](size_t length) {
        return refuse("invalid length {}, expected struct {} with {} elements", length, record, keys_.size());
    };
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (i < array.size()) {
            if (auto done = keys_[i].target.read(array[i], i); !done) return done;
        } else if (keys_[i].required_in_array) {
            return wrong_length(i);
        }
    }
    // Checked after the elements, so a wrong type among them is reported before a surplus.
    if (array.size() > keys_.size()) return wrong_length(array.size());
    return {};
}

// Both bounds are compared in their own signedness, since no single type holds the least int64_t
// and the largest uint64_t. For int8_t, 200 is compared with 127 and refused as an invalid value,
// "expected i8"; a string is no integer at all and gives a wrong type.
ReadResult check_integer(const Value& json, int64_t least, uint64_t most, size_t bits) {
    const auto positive = as_uint(json);
    const auto negative = as_int(json);
    if (positive ? *positive <= most : negative && *negative >= least) return {};
    const std::string expected = fmt::format("{}{}", least < 0 ? 'i' : 'u', bits);
    if (!positive && !negative) return wrong_type(json, expected);
    return refuse("invalid value: {}, expected {}", describe(json), expected);
}

// The result is an index into `texts`, which the enum codec casts to the enum, so the names must
// stand in the order of the values.
std::expected<size_t, ReadError> read_variant(const Value& json, std::span<const std::string_view> texts) {
    const auto text = as_text(json);
    const auto found = std::ranges::find(texts, text.value_or(std::string_view()));
    // Testing `text` as well keeps a value that is not a string from matching an empty name.
    if (text && found != texts.end()) return found - texts.begin();
    const std::string expected = fmt::format("one of `{}`", fmt::join(texts, "`, `"));
    if (!text) return std::unexpected(wrong_type(json, expected).error());
    return refuse("unknown variant `{}`, expected {}", *text, expected);
}

std::string_view without_repeat_mark(std::string_view key) {
    return key.substr(key.starts_with(repeated_key_mark) ? 1 : 0);
}

// Repeats are kept while parsing so that duplicates can be refused and positions agree with the
// text. The outermost value lies in no container, so its reader is called directly and adds no
// position.
Result<void> read_text(std::string_view text, Target target) {
    const Value json = TRY(parse_keeping_repeats(text));
    const ReadResult done = target.reader(json, target.place);
    if (done) return ok();
    return fail("{} {}", done.error().message, describe_position(text, end_of_value(text, done.error().path)));
}

}  // namespace detail
}  // namespace tessaron::json
