/*
 * Asks fontconfig what it would draw each family with, and accepts the font found only if it bears
 * a wanted name. The wanted names are the family itself and those that the configuration's rules
 * bind strongly to it, compared without regard to ASCII case.
 */
#include "gtk_shell/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

#include "base/text.h"

namespace tessaron::gtk {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

/// The pattern's families up to its last that a rule insisted on; those after it are the configuration's stand-ins.
std::vector<std::string> strong_families(FcPattern* pattern) {
    std::vector<std::string> families;
    // Counts the families up to the last strong one: for strong A, weak B, strong C, weak D it
    // ends at 3, which keeps B and drops D.
    size_t kept = 0;
    FcValue value;
    FcValueBinding binding;
    for (int index = 0; FcPatternGetWithBinding(pattern, FC_FAMILY, index, &value, &binding) == FcResultMatch;
         ++index) {
        if (value.type != FcTypeString) continue;
        families.push_back(ascii_lower(reinterpret_cast<const char*>(value.u.s)));
        if (binding != FcValueBindingWeak) kept = families.size();
    }
    families.resize(kept);
    return families;
}

bool is_drawn(const std::string& family) {
    const Pattern pattern(FcPatternCreate());
    if (!pattern) return false;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // The rules add their aliases to the pattern here, so this has to come before the strong
    // families are read and the font is matched.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    const std::vector<std::string> wanted = strong_families(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern font(FcFontMatch(nullptr, pattern.get(), &result));
    // For a missing family fontconfig offers the nearest font it has, so finding a font proves
    // nothing until the names are compared.
    if (!font) return false;
    FcChar8* name = nullptr;
    // A font may list several family names, for instance in different languages, and one match is
    // enough.
    for (int index = 0; FcPatternGetString(font.get(), FC_FAMILY, index, &name) == FcResultMatch; ++index) {
        if (std::ranges::count(wanted, ascii_lower(reinterpret_cast<const char*>(name))) > 0) return true;
    }
    return false;
}

}  // namespace

std::vector<bool> drawn_font_families(std::span<const std::string> families) {
    std::vector<bool> drawn;
    drawn.reserve(families.size());
    for (const std::string& family : families) drawn.push_back(!family.empty() && is_drawn(family));
    return drawn;
}

}  // namespace tessaron::gtk
