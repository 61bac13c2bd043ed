#pragma once

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "base/enum_names.h"
#include "base/json.h"
#include "base/json_writer.h"

// A record is a struct with one table of keys, which serves reading and writing alike:
//
//     struct KnownHost {
//         std::string host;
//         uint16_t port = 22;                // the initialiser is also the value of a missing key
//         std::optional<std::string> note;   // only optional members accept null
//
//         void keys(auto& key) {
//             key("host", host, json::required);
//             key("port", port);
//             key("note", note, json::omit_absent);
//         }
//     };
//
// Unknown keys are skipped, a repeated key is refused, and an array of the values in order is read too. A table may
// call another record's `keys(key)` to take its keys in. Any other type joins by specialising `Codec`.

namespace tessaron::json {

/// The key must be present.
inline constexpr struct Required {
} required;

/// The key may be missing from an object, but an array of the values must not end before it.
inline constexpr struct RequiredInArray {
} required_in_array;

/// An absent value is left out instead of written as null.
inline constexpr struct OmitAbsent {
} omit_absent;

/// The value of a missing key, where it differs from the member's initialiser.
template <class T>
struct when_missing {
    T value;
};

struct ReadError {
    std::string message;
    std::vector<size_t> path;  ///< the value's position in each container, innermost first
};
using ReadResult = std::expected<void, ReadError>;

/// "invalid type: <what was found>, expected <expected>"
ReadResult wrong_type(const Value& found, std::string_view expected);

/// Has `static ReadResult read(const Value&, T&)` and `static void write(Writer&, const T&)`.
template <class T>
struct Codec;

namespace detail {

/// Where one value is read to, with its type erased so that the reading rules are compiled once.
struct Target {
    void* place;
    ReadResult (*reader)(const Value&, void*);

    template <class T>
    static Target of(T& value) {
        return {&value, [](const Value& json, void* to) { return Codec<T>::read(json, *static_cast<T*>(to)); }};
    }

    /// Reads the value at `position` of its container.
    ReadResult read(const Value& json, size_t position) const;
};

class KeyReader {
public:
    template <class T>
    void operator()(std::string_view name, T& member, OmitAbsent = {}) {
        keys_.push_back({name, Target::of(member)});
    }
    template <class T>
    void operator()(std::string_view name, T& member, Required) {
        keys_.push_back({name, Target::of(member), true, true});
    }
    template <class T>
    void operator()(std::string_view name, T& member, RequiredInArray) {
        keys_.push_back({name, Target::of(member), false, true});
    }
    template <class T, class Default>
    void operator()(std::string_view name, T& member, when_missing<Default> missing) {
        member = std::move(missing.value);
        (*this)(name, member);
    }

    ReadResult read(const Value& json, std::string_view record);

private:
    struct Key {
        std::string_view name;
        Target target;
        bool required = false;
        bool required_in_array = false;
        bool seen = false;
    };

    ReadResult read_object(const Object& object);
    ReadResult read_array(const Array& array, std::string_view record);

    std::vector<Key> keys_;
};

struct KeyWriter {
    Writer& out;

    template <class T>
    void operator()(std::string_view name, const T& member, const auto&...) {
        out.key(name);
        Codec<T>::write(out, member);
    }
    template <class T>
    void operator()(std::string_view name, const std::optional<T>& member, const OmitAbsent&) {
        if (member) (*this)(name, *member);
    }
};

ReadResult check_integer(const Value& json, int64_t least, uint64_t most, size_t bits);
std::expected<size_t, ReadError> read_variant(const Value& json, std::span<const std::string_view> texts);
std::string_view without_repeat_mark(std::string_view key);
Result<void> read_text(std::string_view text, Target target);

/// The unqualified name of `T`, for error texts.
template <class T>
std::string_view type_name() {
    const std::string_view signature = __PRETTY_FUNCTION__;  // "... [T = tessaron::Name]"
    const size_t start = signature.find_last_of(": ") + 1;
    return signature.substr(start, signature.size() - start - 1);
}

}  // namespace detail

template <class T>
concept Record = requires(T record, detail::KeyWriter key) { record.keys(key); };

template <Record T>
struct Codec<T> {
    static ReadResult read(const Value& json, T& record) {
        record = T{};
        detail::KeyReader reader;
        record.keys(reader);
        return reader.read(json, detail::type_name<T>());
    }
    static void write(Writer& out, const T& record) {
        detail::KeyWriter writer{out};
        out.begin_object();
        const_cast<T&>(record).keys(writer);  // one table serves both ways; the writer only looks
        out.end_object();
    }
};

template <>
struct Codec<bool> {
    static ReadResult read(const Value& json, bool& flag);
    static void write(Writer& out, bool flag) { out.boolean(flag); }
};

template <>
struct Codec<std::string> {
    static ReadResult read(const Value& json, std::string& text);
    static void write(Writer& out, const std::string& text) { out.string(text); }
};

template <>
struct Codec<std::string_view> {
    static void write(Writer& out, std::string_view text) { out.string(text); }
};

template <>
struct Codec<std::nullptr_t> {
    static void write(Writer& out, std::nullptr_t) { out.null(); }
};

template <>
struct Codec<Value> {
    static ReadResult read(const Value& json, Value& value);
    static void write(Writer& out, const Value& value) { out.value(value); }
};

template <class T>
    requires std::same_as<T, Object> || std::same_as<T, Array>
struct Codec<T> {
    static void write(Writer& out, const T& container) { out.value(Value(container)); }
};

template <std::integral T>
struct Codec<T> {
    static ReadResult read(const Value& json, T& number) {
        using Limits = std::numeric_limits<T>;
        ReadResult checked = detail::check_integer(json, Limits::min(), Limits::max(), 8 * sizeof(T));
        if (checked) number = json.is_int64() ? static_cast<T>(json.get_int64()) : static_cast<T>(json.get_uint64());
        return checked;
    }
    static void write(Writer& out, T number) {
        out.number(static_cast<std::conditional_t<std::is_signed_v<T>, int64_t, uint64_t>>(number));
    }
};

template <std::floating_point T>
struct Codec<T> {
    static ReadResult read(const Value& json, T& number) {
        const auto value = as_double(json);
        if (!value) return wrong_type(json, "a number");
        if (std::abs(*value) > std::numeric_limits<T>::max()) return wrong_type(json, "a smaller number");
        number = static_cast<T>(*value);
        return {};
    }
    static void write(Writer& out, T number) { out.number(number); }
};

template <NamedEnum T>
struct Codec<T> {
    static ReadResult read(const Value& json, T& value) {
        const auto index = detail::read_variant(json, enum_names(value));
        if (!index) return std::unexpected(index.error());
        value = static_cast<T>(*index);
        return {};
    }
    static void write(Writer& out, T value) { out.string(enum_name(value)); }
};

template <class T>
struct Codec<std::optional<T>> {
    static ReadResult read(const Value& json, std::optional<T>& value) {
        value.reset();
        return json.is_null() ? ReadResult() : Codec<T>::read(json, value.emplace());
    }
    static void write(Writer& out, const std::optional<T>& value) { value ? Codec<T>::write(out, *value) : out.null(); }
};

template <class T>
struct Codec<std::vector<T>> {
    static ReadResult read(const Value& json, std::vector<T>& list) {
        if (!json.is_array()) return wrong_type(json, "a sequence");
        list.clear();
        for (const Value& item : json.get_array()) {
            const size_t position = list.size();
            if (auto done = detail::Target::of(list.emplace_back()).read(item, position); !done) return done;
        }
        return {};
    }
    static void write(Writer& out, const std::vector<T>& list) {
        out.begin_array();
        for (const T& item : list) Codec<T>::write(out, item);
        out.end_array();
    }
};

template <class T, class Less>
struct Codec<std::map<std::string, T, Less>> {
    static ReadResult read(const Value& json, std::map<std::string, T, Less>& map) {
        if (!json.is_object()) return wrong_type(json, "a map");
        map.clear();
        size_t position = 0;
        for (const auto& entry : json.get_object()) {
            T& item = map[std::string(detail::without_repeat_mark(entry.key()))];
            if (auto done = detail::Target::of(item).read(entry.value(), position++); !done) return done;
        }
        return {};
    }
    static void write(Writer& out, const std::map<std::string, T, Less>& map) {
        out.begin_object();
        for (const auto& [name, item] : map) detail::KeyWriter{out}(name, item);
        out.end_object();
    }
};

template <class T>
std::string to_text(const T& value, Style style = Style::compact) {
    Writer out(style);
    Codec<T>::write(out, value);
    return out.take();
}

template <class T>
Value to_value(const T& value) {
    return parse(to_text(value)).value_or(nullptr);
}

/// Errors end with their line and column.
template <class T>
Result<T> from_text(std::string_view text) {
    T value{};
    TRY(detail::read_text(text, detail::Target::of(value)));
    return value;
}

template <class T>
Result<T> from_value(const Value& json) {
    T value{};
    if (const auto done = Codec<T>::read(json, value); !done) return fail("{}", done.error().message);
    return value;
}

}  // namespace tessaron::json
