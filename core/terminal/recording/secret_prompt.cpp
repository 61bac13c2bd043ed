#include "terminal/recording/secret_prompt.h"

#include <algorithm>

#include "base/terminal_escapes.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tessaron {
namespace {

constexpr size_t recent_output_size = 1024;

// The output is not decoded, so the Chinese words are listed in UTF-8, GBK and Big5.
constexpr std::string_view secret_words[] = {
    "password",
    "passwd",
    "passphrase",
    "pass phrase",
    "passcode",
    "passwort",
    "mot de passe",
    "api key",
    "access key",
    "secret key",
    "private key",
    "one-time",
    "verification",
    "验证码",
    "令牌",
    "密码",
    "密碼",
    "口令",
    "\xC3\xDC\xC2\xEB",
    "\xBF\xDA\xC1\xEE",
    "\xB1\x4B\xBD\x58",
    // The word in the languages that systems are translated into most, as sudo, su, login and ssh print it.
    "contraseña",
    "contrasena",
    "senha",
    "wachtwoord",
    "lösenord",
    "losenord",
    "adgangskode",
    "passord",
    "salasana",
    "hasło",
    "haslo",
    "heslo",
    "jelszó",
    "jelszo",
    "parola",
    "geslo",
    "lozinka",
    "parool",
    "parolă",
    "пароль",
    "лозинка",
    "κωδικός",
    "パスワード",
    "暗証",
    "암호",
    "비밀번호",
    "mật khẩu",
    "kata sandi",
    "รหัสผ่าน",
    "סיסמה",
    "كلمة المرور",
    "كلمة السر",
    "रहस्यशब्द",
    "पासवर्ड",
    "şifre",
    "sifre",
    "slaptažodis",
    "parole",
};
// Short words that name a secret only as words of their own: `Enter PIN:`, `API token:`, `Verification code:`.
constexpr std::string_view secret_names[] = {"pin", "otp", "totp", "code", "token", "secret", "2fa", "mfa", "pwd"};

bool has_word(std::string_view folded, std::string_view word) {
    for (size_t at = folded.find(word); at != std::string_view::npos; at = folded.find(word, at + 1)) {
        const bool starts = at == 0 || !is_ascii_alphanumeric(folded[at - 1]);
        const bool ends = at + word.size() == folded.size() || !is_ascii_alphanumeric(folded[at + word.size()]);
        if (starts && ends) return true;
    }
    return false;
}
constexpr std::string_view prompt_ends[] = {":", "?", "：", "\xA3\xBA", "\xA1\x47"};
/// Some prompts echo a star for each key, and rub it out again.
constexpr std::string_view after_prompt = " \t\n*\b\a";

std::string_view last(std::string_view bytes, size_t size) {
    return bytes.substr(bytes.size() - std::min(size, bytes.size()));
}

}  // namespace

void SecretPrompt::saw_output(std::string_view bytes) {
    recent_output_ += last(bytes, recent_output_size);
    recent_output_ = std::string(last(recent_output_, recent_output_size));
}

void SecretPrompt::saw_input(std::string_view text) {
    const bool ends = text.find_first_of("\r\n\x03") != std::string_view::npos;
    answering_ = !ends && is_open();
    if (ends) recent_output_.clear();
}

bool SecretPrompt::is_open() const {
    return answering_ || is_shown();
}

bool SecretPrompt::is_shown() const {
    const std::string shown = strip_terminal_escapes(recent_output_);
    std::string_view line = trim_end(shown, after_prompt);
    line.remove_prefix(line.rfind('\n') + 1);
    // Letters outside ASCII are folded too where the line is UTF-8: `Пароль:`, `CONTRASEÑA:`.
    const std::string folded = is_utf8(line) ? unicode_lower(line) : ascii_lower(line);
    const bool ends = std::ranges::any_of(prompt_ends, [&](auto end) { return line.ends_with(end); });
    // sudo's prompt, in whatever language it is given, and however a site words it with `-p` or its settings.
    if (ends && trim_start(line, " \t").starts_with("[sudo]")) return true;
    return ends && (std::ranges::any_of(secret_words, [&](auto word) { return folded.contains(word); }) ||
                    std::ranges::any_of(secret_names, [&](auto word) { return has_word(folded, word); }));
}

}  // namespace tessaron
