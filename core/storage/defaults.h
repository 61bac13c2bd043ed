#pragma once

// Default texts that several records share.

namespace tessaron {

inline constexpr auto default_color_tag = "#38BDF8";
inline constexpr auto default_bind_host = "127.0.0.1";

}  // namespace tessaron
