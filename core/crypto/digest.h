#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace tessaron {

/// The 32 raw bytes; `hex_encode` and `base64_encode` make text of them.
std::string sha256(std::string_view bytes);

/// SHA-256 of bytes that come in pieces.
class Sha256 {
public:
    Sha256();
    Sha256(Sha256&&) noexcept;
    ~Sha256();

    void update(std::string_view bytes);
    /// The 32 raw bytes of all that came. Starts again.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Takes a time that depends on the lengths alone.
bool constant_time_equals(std::string_view left, std::string_view right);

}  // namespace tessaron
