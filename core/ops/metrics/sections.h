#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaron::ops {

/// A script's output, cut at marker lines such as "===META===". A repeated marker continues its section.
class Sections {
public:
    explicit Sections(std::string_view output);

    /// The lines after that marker, each with its line feed; empty when there is no such section.
    std::string_view operator[](const std::string& name) const;

private:
    std::unordered_map<std::string, std::string> texts_;
};

}  // namespace tessaron::ops
