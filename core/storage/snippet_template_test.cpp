#include "storage/snippet_template.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

TEST(SnippetTemplate, FillsNamesAndDefaultsOnce) {
    const std::pair<const char*, const char*> cases[] = {
        {"a {{ name }} {{port: 80:81 }} {{ .Id }} {{open", "a {{port}} 80:81 {{ .Id }} {{open"},
        {"{{name:unused}}|{{NAME:other}}|{{}}|{{missing}}", "{{port}}|other||"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(render_snippet_template(text, {{"name", "{{port}}"}}), expected);
}

}  // namespace
}  // namespace tessaron
