#pragma once

#include <string>
#include <string_view>

namespace tessaron {

/// `text` as one component of a URL: every byte but ASCII letters, digits and "-._~" becomes "%XX".
std::string percent_encode_component(std::string_view text);

}  // namespace tessaron
