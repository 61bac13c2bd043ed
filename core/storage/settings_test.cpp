#include "storage/settings.h"

#include <gmock/gmock.h>

namespace tessaron {
namespace {

TEST(StyleValues, AFontListIsFontNamesApartByCommas) {
    for (const std::string_view fonts :
         {R"("JetBrains Mono", "Cascadia Code", "Fira Code", Consolas, monospace)", "'Source Code Pro',monospace",
          "Noto Sans Mono CJK SC, 等距更纱黑体 SC", "-apple-system, ui-monospace"}) {
        EXPECT_TRUE(is_font_family_list(fonts)) << fonts;
    }
    for (const std::string_view text :
         {R"(monospace} [role=dialog] pre{font-size:0!important})", "mono;color:red", R"("a" b)", "'open, mono",
          R"("a\"b")", "1980s", "-1x", "", " , mono", "mono,", "a/*x*/"}) {
        EXPECT_FALSE(is_font_family_list(text)) << text;
    }
    EXPECT_FALSE(is_font_family_list(std::string(513, 'a')));
}

TEST(StyleValues, AValueThatDoesNotReadAsWhatItIsGivesWayToTheDefault) {
    AppSettings settings;
    settings.font_family = "x}*{display:none";
    settings.highlight_rules = {{.color = "#0f0a", .background = "#123456"}, {.color = "red", .background = "url(x)"}};
    keep_style_values_well_formed(settings);
    EXPECT_EQ(settings.font_family, AppSettings().font_family);
    EXPECT_EQ(settings.highlight_rules[0].color, "#0f0a");
    EXPECT_EQ(settings.highlight_rules[0].background, "#123456");
    EXPECT_EQ(settings.highlight_rules[1].color, default_color_tag);
    EXPECT_EQ(settings.highlight_rules[1].background, std::nullopt);
}

}  // namespace
}  // namespace tessaron
