#pragma once

#include <string>
#include <string_view>

#include "base/record.h"
#include "platform/wipe.h"

namespace tessaron {

/// Text or bytes whose memory is zeroed before it is given back. It cannot be formatted, so it cannot slip into a
/// message: reading it takes a call of `text`.
class Secret {
public:
    Secret() = default;
    Secret(std::string text) : text_(std::move(text)) { platform::wipe(text); }  // a short text is copied, not moved
    Secret(const char* text) : text_(text) {}
    explicit Secret(std::string_view text) : text_(text) {}
    Secret(const Secret&) = default;
    Secret(Secret&& other) noexcept { text_.swap(other.text_); }
    Secret& operator=(Secret other) noexcept {
        text_.swap(other.text_);
        return *this;
    }
    ~Secret() { platform::wipe(text_); }

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

    bool operator==(const Secret&) const = default;

private:
    std::string text_;
};

/// The text of a secret, empty when there is none.
inline std::string_view text_of(const std::optional<Secret>& secret) {
    return secret ? std::string_view(secret->text()) : "";
}

template <>
struct json::Codec<Secret> {
    static ReadResult read(const Value& json, Secret& secret) {
        std::string text;
        ReadResult done = Codec<std::string>::read(json, text);
        secret = std::move(text);
        return done;
    }
    static void write(Writer& out, const Secret& secret) { out.string(secret.text()); }
};

}  // namespace tessaron
