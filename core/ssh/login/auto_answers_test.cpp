/*
 * Runs single prompts and whole rounds through the automatic answers at a fixed time, so that the
 * expected code is constant. A helper joins a round's answers into one string and returns a marker
 * when the round is declined. The table uses a fresh object for each row, while the second test
 * keeps one object to see what is used up.
 */
#include "ssh/login/auto_answers.h"

#include <gtest/gtest.h>

namespace tessaron::ssh {
namespace {

// The first test vector of RFC 6238.
constexpr auto secret = " GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ ";
constexpr uint64_t now = 59;
constexpr auto code = "287082";
constexpr auto to_user = "(user)";

std::string answers(AutoAnswers& automatic, std::vector<AuthPromptItem> round) {
    const auto found = automatic.answer(round, now);
    if (!found) return to_user;
    std::string joined;
    for (const Secret& answer : *found) joined += answer.text();
    return joined;
}

TEST(AutoAnswers, RecognisesPrompts) {
    const std::pair<AuthPromptItem, const char*> cases[] = {
        {{"PASSWORD: "}, "pw"},           {{"口令"}, "pw"},     {{"Password: ", true}, to_user},
        {{"One-time password: "}, code},  {{"动态口令"}, code}, {{"Token: ", true}, code},
        {{"Favourite colour?"}, to_user},
    };
    for (const auto& [item, expected] : cases) {
        AutoAnswers automatic("pw", secret);
        EXPECT_EQ(answers(automatic, {item}), expected) << item.prompt;
    }
}

TEST(AutoAnswers, UsesEachSecretOnceAndOnlyForAWholeRound) {
    AutoAnswers automatic("pw", secret);
    // A round without questions counts as answered, with nothing.
    EXPECT_EQ(answers(automatic, {}), "");
    // The third question finds the password spent, which declines the round; the next line shows
    // that the first two cost nothing.
    EXPECT_EQ(answers(automatic, {{"OTP:"}, {"Password:"}, {"New password:"}}), to_user);
    EXPECT_EQ(answers(automatic, {{"Password:"}, {"OTP:"}}), std::string("pw") + code);
    EXPECT_EQ(answers(automatic, {{"Password:"}}), to_user);
    EXPECT_EQ(answers(automatic, {{"OTP:"}}), to_user);

    AutoAnswers unable("", "not base32!");
    EXPECT_EQ(answers(unable, {{"Password:"}}), to_user);
    EXPECT_EQ(answers(unable, {{"One-time password:"}}), to_user);
}

}  // namespace
}  // namespace tessaron::ssh
