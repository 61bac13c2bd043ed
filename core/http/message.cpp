/*
 * Finds a response's header values by name; the views returned point into headers and hold only
 * while those strings stay unchanged.
 */
#include "http/message.h"

#include "base/text.h"

namespace tessaron::http {

std::vector<std::string_view> ResponseHead::values_of(std::string_view name) const {
    std::vector<std::string_view> values;
    for (const Header& header : headers) {
        if (equals_ignore_ascii_case(header.name, name)) values.emplace_back(header.value);
    }
    return values;
}

}  // namespace tessaron::http
