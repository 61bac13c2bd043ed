#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/task.h"

namespace tessaron::mcp {

/// Reads the arguments of a tool call. A value of the wrong type counts as absent.
class Arguments {
public:
    explicit Arguments(const json::Value& value) : value_(value) {}

    /// Trimmed; a blank text counts as absent.
    std::optional<std::string> text(std::string_view key) const;
    Result<std::string> required(std::string_view key) const;
    /// Byte for byte, for contents and passwords.
    std::optional<std::string> exact_text(std::string_view key) const;

    std::optional<bool> flag(std::string_view key) const;
    std::optional<uint64_t> number(std::string_view key) const;
    /// "timeout_sec", from one second to `most`.
    std::chrono::seconds timeout(uint64_t usual, uint64_t most) const;

    /// The texts of an array, as they are.
    std::vector<std::string> texts(std::string_view key) const;
    /// The members of an object but its nulls. What is not text is given as JSON.
    std::map<std::string, std::string> text_map(std::string_view key) const;

private:
    const json::Value& value_;
};

Failure missing_argument(std::string_view key);

}  // namespace tessaron::mcp
