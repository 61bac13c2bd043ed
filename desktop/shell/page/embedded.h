#pragma once

#include <span>
#include <string_view>

#include "page/assets.h"

// Defined by the source that embed.ts writes at build time.

namespace tessaron::embedded {

extern const std::span<const CompressedAsset> assets;
extern const std::string_view content_security_policy;

/// The source of a function that takes the window's label and sets up the page's end of the bridge.
extern const std::string_view injected_script;

/// The windows' icon: the page's, drawn 128 pixels square, as PNG.
extern const std::string_view window_icon;

}  // namespace tessaron::embedded
