#include "gtk_shell/font_families.h"

#include <fontconfig/fontconfig.h>
#include <gmock/gmock.h>

#include <string>

#include "base/text.h"

namespace tessaron::gtk {
namespace {

TEST(FontFamilies, OnlyAFamilyOfItsOwnOrAStrongAliasIsDrawn) {
    FcConfig* config = FcInitLoadConfigAndFonts();
    ASSERT_NE(config, nullptr);
    FcPattern* generic = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, generic, FcMatchPattern);
    FcDefaultSubstitute(generic);
    FcResult result = FcResultNoMatch;
    FcPattern* font = FcFontMatch(config, generic, &result);
    ASSERT_NE(font, nullptr) << "the system has no fonts";
    FcChar8* name = nullptr;
    ASSERT_EQ(FcPatternGetString(font, FC_FAMILY, 0, &name), FcResultMatch);
    const std::string installed = reinterpret_cast<const char*>(name);
    FcPatternDestroy(font);
    FcPatternDestroy(generic);

    // A family that a rule adds after the one asked for, and that it does not insist on, is a stand-in for it, which
    // the web view refuses.
    const std::string aliases =
        "<fontconfig><alias binding=\"strong\"><family>Tessaron Strong Alias</family><prefer>"
        "<family>" +
        installed +
        "</family></prefer></alias><alias><family>Tessaron Weak Alias"
        "</family><accept><family>" +
        installed + "</family></accept></alias></fontconfig>";
    ASSERT_TRUE(FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(aliases.c_str()), FcTrue));
    ASSERT_TRUE(FcConfigSetCurrent(config));
    FcConfigDestroy(config);

    const std::vector<std::string> families{
        installed, ascii_upper(installed), "Tessaron Strong Alias", "Tessaron Weak Alias", "Tessaron No Such Family",
        ""};
    EXPECT_THAT(drawn_font_families(families), testing::ElementsAre(true, true, true, false, false, false));
}

}  // namespace
}  // namespace tessaron::gtk
