#include "safety/redact.h"

#include <gmock/gmock.h>

namespace tessaron {
namespace {

using Cases = std::vector<std::pair<std::string, std::string>>;

const std::string web_token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJlLXg";

std::string repeated(std::string_view text, size_t times) {
    std::string result;
    while (times-- > 0) result += text;
    return result;
}

TEST(Redact, HidesSecretsInLogs) {
    const Cases cases{
        {"a -----BEGIN RSA PRIVATE KEY-----\nxx\n-----END RSA PRIVATE KEY----- b", "a [REDACTED_PRIVATE_KEY] b"},
        {"a -----BEGIN PRIVATE KEY-----\ncut off", "a [REDACTED_PRIVATE_KEY]\ncut off"},
        {"Authorization: BEARER abc.def, x", "Authorization: BEARER [REDACTED], x"},
        {"socks5://u:p@host1:1080 HTTP://u:p@a@b/c", "socks5://[REDACTED]@host1:1080 HTTP://[REDACTED]@b/c"},
        {R"({"password": "a\"b", "x": 1})", R"({"password": "[REDACTED]"", "x": 1})"},
        {R"(PassWord = 'a\'b' c)", "PassWord = '[REDACTED]'' c"},
        {"token=1&password=abc&x=2", "token=1&password=[REDACTED]&x=2"},
        {"secret=\"never\nclosed", "secret=\"[REDACTED]\nclosed"},
        {"密码password: x", "密码password: [REDACTED]"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(diagnostics_redact(text), expected);
}

TEST(Redact, HidesSecretsInOutput) {
    const Cases cases{
        {"MYSQL://root:pw@db:3306/app", "MYSQL://[REDACTED]@db:3306/app"},
        {"id AKIA" + repeated("A", 16) + ".", "id [REDACTED_AWS_KEY]."},
        {"LTAI" + repeated("a", 12) + " github_pat_" + repeated("b", 20), "[REDACTED_ALIYUN_KEY] [REDACTED_GH_TOKEN]"},
        {"key=sk-" + repeated("c-", 10), "key=[REDACTED_API_KEY]"},
        {"db_password = hunter2; next", "db_password = [REDACTED_SECRET]; next"},
        {R"(DB_PASSWORD="two words" x)", R"(DB_PASSWORD="[REDACTED_SECRET]" x)"},
        {R"({"secret_key": "k"})", R"({"secret_key": "[REDACTED_SECRET]"})"},
        {"X-Api-Key: k1 private-key=k2", "X-Api-Key: [REDACTED_SECRET] private-key=[REDACTED_SECRET]"},
        {"PGPASSWORD='open\nnext line", "PGPASSWORD='[REDACTED_SECRET]\nnext line"},
        {"t=" + web_token + " x", "t=[REDACTED_JWT] x"},
        {"eyJ.x" + web_token, "eyJ.x[REDACTED_JWT]"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(redact_secrets(text), expected);
    EXPECT_EQ(redact_secrets_counted("[REDACTED] and mysql_pwd=x").count, 1);
}

TEST(Redact, LeavesOtherTextAlone) {
    const std::vector<std::string> texts{
        "",
        "-----BEGIN CERTIFICATE-----\nxx\n-----END CERTIFICATE-----",
        "-----BEGIN PRIVATE KEY",
        "https://host/path@x https://host\u3000me@x redis://cache:6379",
        "hasPassword: true, passphraseEnc=1, totpSecret=2, password",
        // A prompt is no secret.
        "Password: ",
        "[sudo] password for u: \nPassphrase for key: ",
        "max_tokens: 100, token_count=3, PWD=/home/u, OLDPWD=/tmp, if [ $password == x ]",
        "echo \"$1$2$3\" $6$short",
        "xAKIA" + repeated("A", 16) + " AKIA" + repeated("A", 15),
        "db_password is unset, DB_PASSWORD=\"\"",
        "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.too-short",
        "\xFF\xFE http://\xE4",
    };
    for (const std::string& text : texts) EXPECT_EQ(redact_secrets(text), text);
}

// A key's header hides the key, and no more: what follows it is what somebody has to read.
TEST(Redact, HidesOnlyTheKeyAfterAHeader) {
    const std::string line = repeated("MIIEvQIBADANBgkqhkiG9w0BAQEFAASC", 2);
    const Cases cases{
        {"echo -----BEGIN PRIVATE KEY-----; rm -rf /srv", "echo [REDACTED_PRIVATE_KEY]; rm -rf /srv"},
        {"echo '-----BEGIN PRIVATE KEY-----\\n" + line + "\\nAB==' > k; id", "echo '[REDACTED_PRIVATE_KEY]' > k; id"},
        {"x -----BEGIN PRIVATE KEY----- " + line + " " + line + " Zm9v=\nEOF\nchmod 600 k",
         "x [REDACTED_PRIVATE_KEY]\nEOF\nchmod 600 k"},
        {": -----BEGIN PRIVATE KEY-----\n" + line + "\nreboot", ": [REDACTED_PRIVATE_KEY]\nreboot"},
        {"-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00FF\n\n" + line +
             "\n-----END RSA PRIVATE KEY-----\nnext",
         "[REDACTED_PRIVATE_KEY]\nnext"},
        {"echo -----BEGIN PRIVATE KEY----- X: ; reboot", "echo [REDACTED_PRIVATE_KEY] X: ; reboot"},
        {"echo -----BEGIN PRIVATE KEY----- DEK-Info: AES; reboot", "echo [REDACTED_PRIVATE_KEY]; reboot"},
        {"echo \"-----BEGIN PRIVATE KEY-----\"; reboot; echo \"-----END PRIVATE KEY-----\"",
         "echo \"[REDACTED_PRIVATE_KEY]\"; reboot; echo \"-----END PRIVATE KEY-----\""},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(redact_secrets(text), expected) << text;
}

TEST(Redact, HidesNoCommandThatRan) {
    // A substitution in a value is code, and quotes that a shell pairs otherwise end no value after them.
    const Cases cases{
        {"password=$(reboot)", "password=$(reboot)"},
        {"password=`reboot`", "password=`reboot`"},
        {"password=\"$(reboot)\"", "password=\"$(reboot)\""},
        {"password=ab$(reboot)", "password=[REDACTED]$(reboot)"},
        {"SECRET_KEY=ab$(reboot) x", "SECRET_KEY=[REDACTED_SECRET]$(reboot) x"},
        {"echo 'password: \"x' ; reboot", "echo 'password: \"[REDACTED]' ; reboot"},
        {"echo 'password: \"x' ; reboot ; echo '\"'", "echo 'password: \"[REDACTED]' ; reboot ; echo '\"'"},
        {"echo password=\"x\nreboot", "echo password=\"[REDACTED]\nreboot"},
        {"echo 'secret=\"x' ; reboot", "echo 'secret=\"[REDACTED]' ; reboot"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(redact_secrets(text), expected) << text;
    EXPECT_EQ(diagnostics_redact("echo 'password: \"x' ; reboot"), "echo 'password: \"[REDACTED]' ; reboot");
}

// What the shell ends is where a value ends, in every shell: no backslash escapes a single quote, and csh escapes no
// double quote. Ending too early shows a little more of a secret, never a command.
TEST(Redact, EndsAValueWhereAShellWould) {
    const Cases cases{
        {": password='x\\'; touch F; : 'y'", ": password='[REDACTED]'; touch F; : 'y'"},
        {"password=\"x\\\"; touch F; : \"y\"", "password=\"[REDACTED]\"; touch F; : \"y\""},
        {"password='ab'cd; id", "password='[REDACTED]'; id"},
        {"password='ab'$(id)", "password='[REDACTED]'$(id)"},
        {"PGPASSWORD='x\\'; reboot; : ''", "PGPASSWORD='[REDACTED_SECRET]'; reboot; : ''"},
        {"export API_TOKEN='a b'\\''c'; reboot", "export API_TOKEN='[REDACTED_SECRET]'\\''c'; reboot"},
        // A shell's operators end an unquoted value.
        {": password=x|touch F", ": password=[REDACTED]|touch F"},
        {": password=x>F", ": password=[REDACTED]>F"},
        {": token=x||touch F", ": token=[REDACTED_SECRET]||touch F"},
        {"DB_PASSWORD=x<F cat", "DB_PASSWORD=[REDACTED_SECRET]<F cat"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(redact_secrets(text), expected) << text;
}

// One table of forms: the tokens of the common services, password hashes, and keys whose names end in a secret word.
TEST(Redact, KnowsTheCommonServicesTokensAndHashes) {
    const std::string body = repeated("aB3", 14);
    const Cases cases{
        {"xoxb-1234567890-" + body, "[REDACTED_SLACK_TOKEN]"},
        {"glpat-" + body, "[REDACTED_GITLAB_TOKEN]"},
        {"npm_" + body, "[REDACTED_NPM_TOKEN]"},
        {"oauth_token: gho_" + body, "oauth_token: [REDACTED_GH_TOKEN]"},
        {"AGE-SECRET-KEY-1" + repeated("QZ", 30), "[REDACTED_AGE_KEY]"},
        {"hvs." + body, "[REDACTED_VAULT_TOKEN]"},
        {"gsk_" + body + " dckr_pat_" + body, "[REDACTED_API_KEY] [REDACTED_API_KEY]"},
        {"root:$6$rSalt$" + body + ":19000:0:99999:7:::", "root:[REDACTED_PASSWORD_HASH]:19000:0:99999:7:::"},
        {"u:$y$j9T$abcdefgh$" + body + ":1", "u:[REDACTED_PASSWORD_HASH]:1"},
        {"x $2b$12$" + body, "x [REDACTED_PASSWORD_HASH]"},
        {"u:$apr1$abcdefgh$" + body, "u:[REDACTED_PASSWORD_HASH]"},
        {"'$P$" + body + "'", "'[REDACTED_PASSWORD_HASH]'"},
        {"API_TOKEN=abc next", "API_TOKEN=[REDACTED_SECRET] next"},
        {R"({"client_secret": "s", "refresh_token": "t"})",
         R"({"client_secret": "[REDACTED_SECRET]", "refresh_token": "[REDACTED_SECRET]"})"},
        {"https://h/cb?token=abc&x=1", "https://h/cb?token=[REDACTED_SECRET]&x=1"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(redact_secrets(text), expected) << text;
    // Too short for the form, or inside a longer word.
    for (const std::string& text : std::vector<std::string>{"npm_install", "xoxb-1", "xglpat-" + body, "$6$$"}) {
        EXPECT_EQ(redact_secrets(text), text);
    }
}

TEST(Redact, TellsWhetherAStoredTextHoldsASecret) {
    for (const std::string_view text :
         {"//registry.npmjs.org/:_authToken=abc123",
          "[Interface]\nPrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=",
          "[client]\nuser=root\npassword=hunter2\n", "[default]\nsecret_key = abc\n", "export DB_PASS=x\n",
          "Driver={x};Server=db;Uid=sa;Pwd=hunter2;", R"({"auths": {"r.example": {"auth": "dTpw"}}})",
          "  pass = obscured\n", R"({"type": "authorized_user", "refresh_token": "1//0g"})",
          "credentials \"app.terraform.io\" {\n  token = \"x.atlasv1.y\"\n}", "url = https://u:p@git.example/x",
          "AGE-SECRET-KEY-1QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ",
          // Names spelt with hyphens or dots, a value in markup, and one given to code.
          "x-api-key: 0123456789abcdef", "db.pass = hunter2", "<settings>\n  <password>hunter2</password>\n",
          "define( 'DB_PASSWORD', 'hunter2' );"}) {
        EXPECT_TRUE(holds_secret_form(text)) << text;
    }
    for (const std::string_view text :
         {"<form><label>Password: <input type=\"password\" name=\"password\"></label></form>",
          "date,amount\n2026-01-01,12.50\n", "Remember to change the password on Friday.",
          "Enter your password, then press OK.", "id,password,note\n", "<password></password>",
          "$this->password = $input;", "[\"password\", $x]", "password: null\ntoken: false\nbypass=1\n",
          "max_tokens = 512\n", "OLDPWD=/tmp\nSHELL=/bin/bash\n",
          "export DB_PASSWORD=\"$1\"\ntoken=${TOKEN:?}\npassword = os.getenv(\"PW\")\n  secret: {{ vault_secret "
          "}}\n"}) {
        EXPECT_FALSE(holds_secret_form(text)) << text;
    }
}

TEST(Redact, CanRunTwice) {
    for (const std::string& text : std::vector<std::string>{
             "password=x&a=1 Bearer abc", R"({"password": "x", "secret": 'y'})", "socks5://u:p@h mysql://u:p@db",
             "db_password=x AKIA" + repeated("A", 16) +
                 " -----BEGIN PRIVATE KEY-----\nxx\n-----END PRIVATE KEY-----"}) {
        const std::string once = redact_secrets(text);
        EXPECT_EQ(redact_secrets(once), once);
        EXPECT_EQ(diagnostics_redact(diagnostics_redact(text)), diagnostics_redact(text));
    }
    // A marker with more after it is no marker.
    EXPECT_EQ(diagnostics_redact("Bearer [REDACTED password=[REDACTEDx"), "Bearer [REDACTED] password=[REDACTED]");
}

// A pass that looked at the rest of the text from each position would take hours over these.
TEST(Redact, GetsThroughHostileText) {
    // These hold secrets of a sort; what matters is that telling so takes one look at each position.
    for (const std::string_view piece :
         {"token:", "x\ttoken=", "password='", "$6$", "-----BEGIN PRIVATE KEY ", "<password>x", "'token', "}) {
        EXPECT_TRUE(holds_secret_form(repeated(piece, 300'000) + "\n")) << piece;
    }
    for (const std::string_view piece : {"eyJ", "eyJ.", "http://", "-----BEGIN ", "sk-a ", "db_password  "}) {
        const std::string text = repeated(piece, 300'000);
        EXPECT_TRUE(redact_secrets(text) == text) << piece;
    }
    for (const std::string_view piece :
         {"-----BEGIN PRIVATE KEY----- ", "-----BEGIN PRIVATE KEY-----\nDEK-Info: x\n"}) {
        EXPECT_EQ(redact_secrets(repeated(piece, 100'000)).size(), 100'000 * 23) << piece;
    }
}

}  // namespace
}  // namespace tessaron
