#pragma once

#include <span>
#include <string>
#include <vector>

// Which font families the page's web view can draw with, asked of fontconfig, which it matches fonts with.

namespace tessaron::gtk {

/// For each family, whether the web view would take a font of it: one installed under that name, or one that the
/// system's configuration names as that family's own (a strong alias), not a stand-in for a family that is missing.
/// Generic families (sans-serif, system-ui) are the web view's to resolve, and are not asked here.
std::vector<bool> drawn_font_families(std::span<const std::string> families);

}  // namespace tessaron::gtk
