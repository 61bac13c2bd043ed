/*
 * Matches the text of each login question against word lists and fills in the password or a
 * one-time code without the user. A round is worked through on a copy of the object, which
 * replaces the original only once every question has an answer. A declined round therefore leaves
 * both secrets for a later one.
 */
#include "ssh/login/auto_answers.h"

#include "base/text.h"
#include "crypto/totp.h"

namespace tessaron::ssh {
namespace {

// Entries must be lower case, since only the prompt is lowered before the search.
constexpr std::string_view otp_words[] = {
    "otp",      "verification code", "authenticator", "2fa",   "mfa",     "one-time",
    "one time", "passcode",          "dynamic",       "token", "duo",     "google",
    "验证码",   "动态口令",          "动态码",        "令牌",  "二次验证"};
constexpr std::string_view password_words[] = {"password", "passphrase", "passwd", "密码", "口令"};

bool mentions(const AuthPromptItem& item, std::span<const std::string_view> words) {
    const std::string prompt = unicode_lower(item.prompt);
    return std::ranges::any_of(words, [&](std::string_view word) { return prompt.contains(word); });
}

bool classify_otp_prompt(const AuthPromptItem& item) {
    return mentions(item, otp_words);
}

// One-time words win, so "One-time password:" gets a code although it contains "password". An
// echoed prompt is refused the password but may get a code.
bool classify_password_prompt(const AuthPromptItem& item) {
    return !item.echo && !classify_otp_prompt(item) && mentions(item, password_words);
}

}  // namespace

std::optional<std::vector<Secret>> AutoAnswers::answer(std::span<const AuthPromptItem> round, uint64_t unix_seconds) {
    AutoAnswers after = *this;
    std::vector<Secret> answers;
    for (const AuthPromptItem& item : round) {
        std::optional<Secret> answer = after.answer_one(item, unix_seconds);
        if (!answer) return std::nullopt;
        answers.push_back(*std::move(answer));
    }
    *this = after;
    return answers;
}

std::optional<Secret> AutoAnswers::answer_one(const AuthPromptItem& item, uint64_t unix_seconds) {
    if (classify_otp_prompt(item)) {
        // The secret is emptied even when no code results, so a second code question finds
        // nothing.
        if (auto code = totp_code(trim(std::exchange(totp_secret_, {})), unix_seconds)) return *std::move(code);
    } else if (classify_password_prompt(item) && !password_.empty()) {
        return Secret(std::exchange(password_, {}));
    }
    return std::nullopt;
}

}  // namespace tessaron::ssh
