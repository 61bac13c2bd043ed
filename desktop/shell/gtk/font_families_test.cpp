#include "gtk_shell/font_families.h"

#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>

#include <string>

#include "base/text.h"

namespace tessaron::gtk {
namespace {

/// The system's fonts under a configuration of the test's own: the system's would bring its rules, and the leaks of
/// some of them.
FcConfig* configuration(const std::string& rules) {
    FcConfig* config = FcConfigCreate();
    const std::string text =
        "<fontconfig><dir>/usr/share/fonts</dir><cachedir>/var/cache/fontconfig</cachedir>" + rules + "</fontconfig>";
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(text.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

/// The family of some font of the configuration.
std::string installed_family(FcConfig* config) {
    FcPattern* any = FcPatternCreate();
    FcObjectSet* family = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(config, any, family);
    std::string name;
    FcChar8* text = nullptr;
    if (fonts && fonts->nfont > 0 && FcPatternGetString(fonts->fonts[0], FC_FAMILY, 0, &text) == FcResultMatch) {
        name = reinterpret_cast<const char*>(text);
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(family);
    FcPatternDestroy(any);
    return name;
}

TEST(FontFamilies, OnlyAFamilyOfItsOwnOrAStrongAliasIsDrawn) {
    FcConfig* plain = configuration("");
    ASSERT_NE(plain, nullptr);
    const std::string installed = installed_family(plain);
    FcConfigDestroy(plain);
    ASSERT_FALSE(installed.empty()) << "the system has no fonts";

    // A family that a rule adds after the one asked for, and that it does not insist on, is a stand-in for it, which
    // the web view refuses.
    FcConfig* config =
        configuration("<alias binding=\"strong\"><family>Tessaron Strong Alias</family><prefer><family>" + installed +
                      "</family></prefer></alias><alias><family>Tessaron Weak Alias</family>"
                      "<accept><family>" +
                      installed + "</family></accept></alias>");
    ASSERT_NE(config, nullptr);
    ASSERT_TRUE(FcConfigSetCurrent(config));
    FcConfigDestroy(config);

    const std::vector<std::string> families{
        installed, ascii_upper(installed), "Tessaron Strong Alias", "Tessaron Weak Alias", "Tessaron No Such Family",
        ""};
    EXPECT_THAT(drawn_font_families(families), testing::ElementsAre(true, true, true, false, false, false));
}

}  // namespace
}  // namespace tessaron::gtk
