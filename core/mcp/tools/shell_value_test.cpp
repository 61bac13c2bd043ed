/*
 * Renders snippets with `shell_value_at_end_of` as the quoting function and compares the exact
 * command text. One test covers places where a value of almost any kind can be quoted, the other
 * those where only plain values pass.
 */
#include "mcp/tools/shell_value.h"

#include <gmock/gmock.h>

#include "storage/snippet_template.h"

namespace tessaron::mcp {
namespace {

std::string rendered(std::string_view snippet, std::string value) {
    // A refusal comes back as text with a fixed prefix, so that one string comparison serves both
    // outcomes.
    const auto command = render_snippet_template(snippet, {{"v", std::move(value)}}, shell_value_at_end_of);
    return command ? *command : "refused: " + command.error().chain();
}

// Each value stays one literal argument, whatever quotes the snippet puts around it; the expected commands run
// `touch` nowhere.
TEST(ShellValue, KeepsEachValueOneArgument) {
    // Unquoted, the space would split the word, the `;` would start a second command and the `#`
    // would hide the rest of the line.
    const std::string attack = "cron; touch /x #";
    const std::vector<std::pair<std::string, std::string>> cases{
        {"crontab -l -u {{v}}", "crontab -l -u 'cron; touch /x #'"},
        {"echo --name={{v}}", "echo --name='cron; touch /x #'"},
        {"echo '{{v}}'", "echo 'cron; touch /x #'"},
        {"echo \"{{v}}\"", "echo \"cron; touch /x #\""},
        {"echo \"$(grep {{v}} f)\"", "echo \"$(grep 'cron; touch /x #' f)\""},
        {"echo {{v:default}} '{{v}}' x", "echo 'cron; touch /x #' 'cron; touch /x #' x"},
    };
    for (const auto& [snippet, expected] : cases) EXPECT_EQ(rendered(snippet, attack), expected) << snippet;

    // The shell joins 'a', \', '; touch /x; ', \' and '' into one word, which is the value given.
    EXPECT_EQ(rendered("echo '{{v}}'", "a'; touch /x; '"), "echo 'a'\\''; touch /x; '\\'''");
    EXPECT_EQ(rendered("echo \"{{v}}\"", "$(touch /x)\"`id`\\"), "echo \"\\$(touch /x)\\\"\\`id\\`\\\\\"");
    // A value given as empty overrides the default and still makes an argument, ''. Only a value
    // that is not given lets /tmp stand.
    EXPECT_EQ(rendered("ls {{v:/tmp}}", ""), "ls ''");
    EXPECT_EQ(render_snippet_template("ls {{v:/tmp}}", {}, shell_value_at_end_of), "ls /tmp");
}

TEST(ShellValue, TakesOnlyPlainValuesWhereItCannotFollowTheShell) {
    for (const auto* snippet : {"echo `ls {{v}}`", "echo ${X:-{{v}}}", "cat <<EOF\n{{v}}\nEOF", "# note {{v}}",
                                "echo $'{{v}}'", "echo \"$(case a in a) {{v}};; esac)\""}) {
        EXPECT_THAT(rendered(snippet, "a b"), testing::StartsWith("refused: ")) << snippet;
        EXPECT_THAT(rendered(snippet, "web-01.example:8080"), testing::Not(testing::StartsWith("refused"))) << snippet;
    }
    // The length is passed because a literal alone would end at the NUL and give just "a". The
    // value is refused even though this place can be quoted.
    EXPECT_THAT(rendered("echo {{v}}", std::string("a\0b", 3)), testing::StartsWith("refused: "));
}

}  // namespace
}  // namespace tessaron::mcp
