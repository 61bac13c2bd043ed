/*
 * Orders version texts by parsing them into records whose defaulted comparison does the work. Both
 * texts are normalized first, and the parsed records are compared only if both parse. The records
 * keep views into the caller's text, so they must not outlive it.
 */
#include "cloud/version.h"

#include <array>
#include <cstdint>

#include "base/text.h"

namespace tessaron::cloud {
namespace {

// In both records the members stand in the order in which they decide.

struct Identifier {
    // False sorts before true, so a numeric identifier precedes a word: 1.0.0-2 comes before
    // 1.0.0-beta.
    bool is_word;
    uint64_t number;
    std::string_view text;

    auto operator<=>(const Identifier&) const = default;
};

struct Version {
    std::array<uint64_t, 3> numbers{};
    // A pre-release sets this to false and so precedes its release: 1.2.0-rc comes before 1.2.0.
    bool is_release = true;
    std::vector<Identifier> pre_release;

    auto operator<=>(const Version&) const = default;
};

std::optional<Version> parse_version(std::string_view text) {
    // The build part goes first, since it may hold a hyphen: 1.0.0+a-b is a release.
    text = text.substr(0, text.find('+'));
    Version version;
    if (const auto parts = split_once(text, "-")) {
        text = parts->first;
        version.is_release = false;
        for (const std::string_view identifier : split(parts->second, ".")) {
            const auto number = parse_number<uint64_t>(identifier);
            version.pre_release.push_back({!number, number.value_or(0), identifier});
        }
    }
    const auto numbers = split(text, ".");
    // A missing patch number stays 0, so 1.2 equals 1.2.0.
    if (numbers.size() < 2 || numbers.size() > 3) return std::nullopt;
    for (size_t i = 0; i < numbers.size(); ++i) {
        const auto number = parse_number<uint64_t>(numbers[i]);
        if (!number) return std::nullopt;
        version.numbers[i] = *number;
    }
    return version;
}

}  // namespace

std::string_view normalize_version(std::string_view text) {
    return trim(trim_start(trim(text), "vV"));
}

std::strong_ordering compare_versions(std::string_view left, std::string_view right) {
    left = normalize_version(left);
    right = normalize_version(right);
    const auto left_version = parse_version(left);
    const auto right_version = parse_version(right);
    return left_version && right_version ? *left_version <=> *right_version : left <=> right;
}

}  // namespace tessaron::cloud
