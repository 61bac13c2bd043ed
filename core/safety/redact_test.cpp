#include "safety/redact.h"

#include <fmt/format.h>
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
        // An echo that rubs a key out or moves back parts the secret in what is sent, not in what is shown.
        {"$ mysql -phuntex\b \br2 app\r\n", "$ mysql -p[REDACTED_SECRET] app\r\n"},
        {"$ export API_TOKEN=ghp_" + repeated("a", 10) + "X\b\x1b[K" + repeated("a", 10) + "\r\n",
         "$ export API_TOKEN=[REDACTED_GH_TOKEN]\r\n"},
        {"$ mysql -p2\x1b[Dhunter\x1b[2C\r\n", "$ mysql -p[REDACTED_SECRET]\r\n"},
        {"ann@db:~$ echo hunter2 | sudo -S id\r\n", "ann@db:~$ echo [REDACTED] | sudo -S id\r\n"},
        {"[root@db ~]# mysql -uroot -phunter2\r\n", "[root@db ~]# mysql -uroot -p[REDACTED_SECRET]\r\n"},
        // A wide character rubbed out takes two cells back, and a mark combines with the letter before it.
        {"$ mysql -p\xe5\xaf\x86\b\b  \b\bhunter2 app\r\n", "$ mysql -p[REDACTED_SECRET] app\r\n"},
        {"$ mysql -p\xe5\xaf\x86x\b\b\b   \b\b\bhunter2 app\r\n", "$ mysql -p[REDACTED_SECRET] app\r\n"},
        // fish's suggestion from the history, then its redraw; bash's search through the history.
        {"~> mysql -ph\x1b[90munter2 app\x1b[0m\x1b[10D\x1b[Kunter2 app\r\n", "~> mysql -p[REDACTED_SECRET] app\r\n"},
        {"(reverse-i-search)`hun': mysql -phunter2 app\r\n",
         "(reverse-i-search)`hun': mysql -p[REDACTED_SECRET] app\r\n"},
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
        "hasPassword: true, passphraseEnc=1, password",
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
    // A name that ends in a secret word is one, though logs look only at names that are the word.
    EXPECT_EQ(diagnostics_redact("totpSecret=2"), "totpSecret=2");
    EXPECT_EQ(redact_secrets("totpSecret=2"), "totpSecret=[REDACTED_SECRET]");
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
/// Under a sanitizer each step costs tens of times more, and the texts are shorter: a reader that looks ahead from
/// every position still takes far longer than the test may, at a quarter of the length.
#ifdef __has_feature
constexpr size_t hostile_shortening = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ? 4 : 1;
#else
constexpr size_t hostile_shortening = 1;
#endif

TEST(Redact, GetsThroughHostileText) {
    // These hold secrets of a sort; what matters is that telling so takes one look at each position.
    for (const std::string_view piece :
         {"token:", "x\ttoken=", "password='", "$6$", "-----BEGIN PRIVATE KEY ", "<password>x", "'token', 'x', "}) {
        EXPECT_TRUE(holds_secret_form(repeated(piece, 300'000 / hostile_shortening) + "\n")) << piece;
    }
    for (const std::string_view piece : {"by ",
                                         "--password '",
                                         "mysql -p",
                                         "-p ",
                                         "Authorization: ",
                                         "0x2d, ",
                                         "*",
                                         "{SSHA}",
                                         "a:1:b:c:",
                                         "x://",
                                         "machine x password '",
                                         "IDENTIFIED BY '",
                                         "\\u0077",
                                         "curl -u a:",
                                         "echo x | sudo -S ",
                                         "sudo chpasswd <<< ",
                                         "x <<< ",
                                         "chpasswd <<E\n",
                                         "[a]:1 b:c\n",
                                         "ENV PASSWORD ",
                                         "set -x -x ",
                                         "kind: Secret\ndata:\n a: |\n",
                                         "\"kind\":\"Secret\",\"data\":{\"a\": ",
                                         "Cookie: ",
                                         "echo x | tee | "}) {
        const std::string text = repeated(piece, 200'000 / hostile_shortening);
        EXPECT_LT(redact_secrets(text).size(), text.size() * 2) << piece;
        holds_secret_form(text);
    }
    for (const std::string_view piece : {"eyJ", "eyJ.", "http://", "-----BEGIN ", "sk-a ", "db_password  "}) {
        const std::string text = repeated(piece, 300'000 / hostile_shortening);
        EXPECT_TRUE(redact_secrets(text) == text) << piece;
    }
    for (const std::string_view piece :
         {"-----BEGIN PRIVATE KEY----- ", "-----BEGIN PRIVATE KEY-----\nDEK-Info: x\n"}) {
        const size_t times = 100'000 / hostile_shortening;
        EXPECT_EQ(redact_secrets(repeated(piece, times)).size(), times * 23) << piece;
    }
}

// One table of the forms that a secret takes in output, in files and in command lines; each road runs it.
const std::string dumped_key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ\n";

/// Bytes as `xxd` shows them, or as `od -x` does on a little-endian machine, with its words' bytes swapped.
std::string hex_dump(std::string_view bytes, bool od_words) {
    std::string dump;
    for (size_t line = 0; line < bytes.size(); line += 16) {
        dump += od_words ? fmt::format("{:07o}", line) : fmt::format("{:08x}:", line);
        const std::string_view row = bytes.substr(line, 16);
        for (size_t at = 0; at + 1 < row.size(); at += 2) {
            const auto [first, second] = od_words ? std::pair{row[at + 1], row[at]} : std::pair{row[at], row[at + 1]};
            dump += fmt::format(" {:02x}{:02x}", static_cast<unsigned char>(first), static_cast<unsigned char>(second));
        }
        if (!od_words) {
            std::string shown(row);
            std::ranges::replace(shown, '\n', '.');
            dump += "  " + shown;
        }
        dump += '\n';
    }
    return dump;
}

const std::vector<std::pair<std::string, std::string>>& secret_cases() {
    static const auto& cases = *new std::vector<std::pair<std::string, std::string>>{
        {"Authorization: Basic dXNlcjpodW50ZXIy", "dXNlcjpodW50ZXIy"},
        {R"({"Proxy-Authorization": "Digest s3cretdigest"})", "s3cretdigest"},
        {"DB_PASS=hunter2\n", "hunter2"},
        {"db.pass = hunter2\n", "hunter2"},
        {"<settings>\n  <password>hunter2</password>\n", "hunter2"},
        {"define('DB_PASSWORD', 'hunter2');", "hunter2"},
        {"amqp://app:hunter2@mq:5672/ ftp://u:hunter2@files ldap://cn=admin:hunter2@dir", "hunter2"},
        {"mysql -uroot -phunter2 app", "hunter2"},
        {"mysqldump -u root -p'hunter2' app > a.sql", "hunter2"},
        {"pg_dump --password hunter2 app", "hunter2"},
        {"sshpass -p hunter2 ssh u@h", "hunter2"},
        {"curl -s -u admin:hunter2 https://api.example/", "hunter2"},
        {"curl --user admin:hunter2 https://api.example/", "hunter2"},
        {"CREATE USER 'app'@'%' IDENTIFIED BY 'hunter2';", "hunter2"},
        {"ALTER USER app IDENTIFIED WITH mysql_native_password BY 'hunter2';", "hunter2"},
        {"CREATE ROLE app LOGIN PASSWORD 'hunter2';", "hunter2"},
        {R"({"pass\u0077ord": "hunter2"})", "hunter2"},
        {"db:\n  pass: hunter2\n", "hunter2"},
        {"db.example.com:5432:app:appuser:hunter2\n", "hunter2"},
        {"machine api.example login bot password hunter2\n", "hunter2"},
        {"machine api.example\n  login bot\n  password hunter2\n", "hunter2"},
        {R"({"auths": {"r.example": {"auth": "Ym90Omh1bnRlcjI="}}})", "Ym90Omh1bnRlcjI="},
        {"users:\n- user:\n    client-key-data: LS0tLS1CRUdJTiBFQyBQUklWQVRFIEtFWS0tLS0t\n",
         "LS0tLS1CRUdJTiBFQyBQUklWQVRFIEtFWS0tLS0t"},
        {"userPassword: {SSHA}W6ph5Mm5Pz8GgiULbPgzG37mj9g=", "W6ph5Mm5Pz8GgiULbPgzG37mj9g="},
        {"admin pbkdf2_sha256$600000$c2FsdHNhbHQ$aGFzaGhhc2hoYXNoaGFzaA=", "aGFzaGhhc2hoYXNoaGFzaA="},
        {"| root | *2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19 |", "2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19"},
        {std::string("p\0a\0s\0s\0w\0o\0r\0d\0=\0h\0u\0n\0t\0e\0r\0002\0\n\0", 34), "h\0u\0n\0t\0e\0r"},
        {"redis-cli -h cache -a hunter2 ping", "hunter2"},
        {"GET /?k=%2D%2D%2D%2D%2DBEGIN%20RSA%20PRIVATE%20KEY%2D%2D%2D%2D%2D%0AMIIEowIBAAKCAQEA HTTP/1.1",
         "MIIEowIBAAKCAQEA"},
        {"<p>&#112;&#97;&#115;&#115;&#119;&#111;&#114;&#100;=hunter2</p>", "hunter2"},
        {"printf '\\x70\\x61\\x73\\x73\\x77\\x6f\\x72\\x64=\\x68\\x75\\x6e\\x74\\x65\\x72\\x32'", "\\x68\\x75\\x6e"},
        {"FUWS2LJNIJCUOSKOEBHVARKOKNJUQICQKJEVMQKUIUQEWRKZFUWS2LJN", "FUWS2LJNIJCUOSKOEBHVARKO"},
        {"keytool -importkeystore -srcstorepass hunter2 -deststorepass hunter3", "hunter"},
        {"openssl pkcs12 -export -passout pass:hunter2 -out a.p12", "hunter2"},
        {"7z x -phunter2 backup.7z", "hunter2"},
        {"ldapsearch -x -D cn=admin -w hunter2 -b dc=x", "hunter2"},
        {"static const char k[] = {0x2d, 0x2d, 0x2d, 0x2d, 0x2d, 0x42, 0x45, 0x47, 0x49, 0x4e, 0x20, 0x52, 0x53, 0x41,"
         " 0x20, 0x50, 0x52, 0x49, 0x56, 0x41, 0x54, 0x45, 0x20, 0x4b, 0x45, 0x59};",
         "0x2d, 0x42, 0x45"},
        {"key: |\n    b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"
         "    QyNTUxOQAAACDmVhXHBzpWcmLNHu7R6nwFgh9R6+yBqWW/ZzAFTEXAMPLEAAAAmGVYRk5l\n",
         "QyNTUxOQAAACDmVhXHBzpWcmLNHu7R6nwFgh9R6"},
        {"LS0tLS1CRUdJTiBPUEVOU1NIIFBSSVZBVEUgS0VZLS0tLS0KYjNCbGJuTnphQzFyWlhrdGRqRUFBQUFBQkc1dmJtVUFBQUFF\n",
         "LS0tLS1CRUdJTiBPUEVOU1NIIFBSSVZBVEUgS0VZLS0tLS0K"},
        {"b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"
         "QyNTUxOQAAACDmVhXHBzpWcmLNHu7R6nwFgh9R6+yBqWW/ZzAFTEXAMPLEAAAAmGVYRk5lWE\n"
         "ZOAAAAC3NzaC1lZDI1NTE5AAAAIOZWFccHOlZyYs0e7tHqfAWCH1Hr7IGpZb9nMAUwAAAA\n"
         "-----END OPENSSH PRIVATE KEY-----\n",
         "QyNTUxOQAAACDmVhXHBzpWcmLNHu7R6nwFgh9R6"},
        // A match that `grep --color` marks parts the name from its value.
        {"DB_\x1b[01;31m\x1b[KPASSWORD\x1b[m\x1b[K=hunter2\n", "hunter2"},
        {"password\t= hunter2\n", "hunter2"},
        {"requirepass hunter2\nmasterauth hunter3\nredis-server --requirepass hunter4\n", "hunter"},
        {"network={\n  psk=\"hunter2\"\n}\n", "hunter2"},
        {R"(<add key="DbPassword" value="hunter2" />)", "hunter2"},
        {R"(<entry key="db.password">hunter2</entry>)", "hunter2"},
        {hex_dump(dumped_key, false), "4547 494e"},
        {hex_dump(dumped_key, true), "4745 4e49"},
        // Given after a blank, by the words that set a variable so.
        {"ENV DB_PASSWORD hunter2\n", "hunter2"},
        {"setenv DB_PASSWORD hunter2", "hunter2"},
        {"set -gx GITHUB_TOKEN hunter2", "hunter2"},
        {"fastcgi_param DB_PASSWORD hunter2;", "hunter2"},
        {"cd /srv && export AWS_SECRET_ACCESS_KEY=hunter2", "hunter2"},
        // A mail relay's logins.
        {"[smtp.example.com]:587 alice@example.com:hunter2\n", "hunter2"},
        {"smtp.example.com:465 alice:hunter2\n", "hunter2"},
        // Written into a program that reads a password on its standard input.
        {"echo hunter2 | sudo -S apt-get update", "hunter2"},
        {"echo 'hunter2' | sudo -u root -kS id", "hunter2"},
        {"printf '%s\\n' hunter2 | sudo --stdin id", "hunter2"},
        {"echo -e 'alice:hunter2' | sudo chpasswd", "hunter2"},
        {"echo -n hunter2 | docker login -u bot --password-stdin registry.example", "hunter2"},
        {"yes 'hunter2' | passwd alice", "hunter2"},
        {"echo hunter2|sudo -S id", "hunter2"},
        {"chpasswd <<< 'alice:hunter2'", "hunter2"},
        // Other writers, and what passes the password on to the reader.
        {"cat <<< hunter2 | sudo -S id", "hunter2"},
        {"printf '%s\\n' hunter2 | tee /dev/null | sudo -S id", "hunter2"},
        {"echo hunter2 | cat | stdbuf -o0 cat - | sudo -S id", "hunter2"},
        {"awk 'BEGIN{print \"hunter2\"}' | sudo -S id", "hunter2"},
        {"python3 -c 'print(\"alice:hunter2\")' | chpasswd", "hunter2"},
        {"sudo chpasswd <<EOF\nalice:hunter2\nbob:hunter3\nEOF\nid\n", "hunter"},
        {"htpasswd -b /etc/nginx/.htpasswd alice hunter2 || true", "hunter2"},
        {"git clone https://alice:hunter2@git.example/x.git", "hunter2"},
        // A cluster's secrets, whatever their names.
        {"apiVersion: v1\nkind: Secret\ndata:\n  db-creds: aHVudGVyMg==\nstringData:\n  app.conf: |\n    key = "
         "hunter2\n"
         "type: Opaque\n",
         "hunter2"},
        {R"({"apiVersion":"v1","kind":"Secret","data":{"db-creds":"aHVudGVyMg=="},"type":"Opaque"})", "aHVudGVyMg"},
        // A session's cookie.
        {"Cookie: sessionid=hunter2; theme=dark\r\n", "hunter2"},
        {"< Set-Cookie: sid=hunter2; Path=/; HttpOnly\n", "hunter2"},
        {"curl -H 'Cookie: sid=hunter2' https://x.example/", "hunter2"},
        // Arrows and the other assignments of code and makefiles.
        {"'password' => 'hunter2',", "hunter2"},
        {"  :db_password => \"hunter2\"", "hunter2"},
        {"DB_PASSWORD := hunter2\n", "hunter2"},
        {"API_TOKEN ?= hunter2\n", "hunter2"},
        // Logins whose password option is another's port or a letter of its own.
        {"docker login -u bot -p hunter2 registry.example", "hunter2"},
        {"sudo podman login --username bot -p hunter2 quay.io", "hunter2"},
        {"sqlcmd -S db -U sa -P hunter2 -Q 'select 1'", "hunter2"},
        // A keyword and its value parted by blanks alone, as server settings give them.
        {"Password hunter2\n", "hunter2"},
        {"vrrp_instance VI_1 {\n    authentication {\n        auth_pass hunter2\n    }\n}\n", "hunter2"},
        {"client lan {\n\tsecret\t\t\"two hunter2\";  # shared\n}\n", "hunter2"},
        {"poll mail.example.com protocol pop3 user joe password hunter2\n", "hunter2"},
        {"PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\nComment: k\nPublic-Lines: 2\n"
         "AAAAC3NzaC1lZDI1NTE5AAAAIDmVhXHBzpWcmLNHu7R6nwFgh9R6+yBqWW/ZzAFTEXAM\nAAAA\nPrivate-Lines: 1\n"
         "AAAAIBY0h3Vu9GVyMmFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6\r\nPrivate-MAC: 8d3f\n",
         "AAAAIBY0h3Vu9GVyMmFi"},
        // Secrets that programs take among their operands.
        {"mc alias set backup https://s3.example AKIAEXAMPLE hunter2", "hunter2"},
        {"aws configure set aws_secret_access_key hunter2 --profile ci", "hunter2"},
        {"htpasswd -Bbc /etc/nginx/.htpasswd alice hunter2", "hunter2"},
        {"htpasswd -nb alice 'hunter2 x'", "hunter2"},
        {"mysqladmin -u root password hunter2", "hunter2"},
        {"redis-cli -h cache AUTH default hunter2", "hunter2"},
        {"smbpasswd -w hunter2", "hunter2"},
        {"vault kv put secret/app db=hunter2 api=\"hunter3\"", "hunter"},
        {"vault write auth/userpass/users/bob password=hunter2 policies=dev", "hunter2"},
        {"kubectl create secret generic app --from-literal=db=hunter2 --from-literal api=hunter3", "hunter"},
        {"git config --global user.password hunter2", "hunter2"},
        {"npm config set //registry.example/:_authToken hunter2", "hunter2"},
        {"nmcli device wifi connect Home password hunter2", "hunter2"},
        {"openssl passwd -6 -salt abc hunter2", "hunter2"},
        {"gh secret set DEPLOY_KEY --body hunter2 --repo o/r", "hunter2"},
        {"sudo /usr/bin/rabbitmqctl change_password app hunter2", "hunter2"},
        {"lftp -u deploy,hunter2 sftp://files.example", "hunter2"},
        {"snmpwalk -v3 -l authPriv -u mon -a SHA -A hunter2 -x AES -X hunter3 router", "hunter"},
        // Other formats and encodings: a URL-encoded separator, a web server's header, three quotes, a line that a
        // backslash continues, a directory's bind password, YAML's blocks.
        {"GET /login?password%3Dhunter2 HTTP/1.1", "hunter2"},
        {"proxy_set_header Authorization \"Basic dXNlcjpodW50ZXIy\";", "dXNlcjpodW50ZXIy"},
        {"private_key = \"\"\"\nhunter2\n\"\"\"\n", "hunter2"},
        {"export DB_PASSWORD=hun\\\nter2 && ./run", "ter2"},
        {"export DB_PASSWORD=hun\\\r\nter2 && ./run", "ter2"},
        {"$ mysql --password \\\r\nhunter2 app", "hunter2"},
        {"binddn cn=nss,dc=example\nbindpw hunter2\n", "hunter2"},
        {"auth sufficient pam_ldap.so bindpw=hunter2", "hunter2"},
        {"db:\n  admin_password: >-\n    hunter2\n  user: app\n", "hunter2"},
        {"db:\n  password:\n    hunter2\n", "hunter2"},
        {"<password><![CDATA[hunter2]]></password>", "hunter2"},
        {"password = <<EOT\nhunter2\nEOT\n", "hunter2"},
        {"$conf['db_password'] = 'hunter2';", "hunter2"},
        {"SET PASSWORD FOR 'bob'@'%' = PASSWORD('hunter2');", "hunter2"},
        // A setting named by one member and given by another: a container's variables, a parameter store's and a
        // stack's parameters, a pipeline's variables, the value before its name or after members nested beside it.
        {"env:\n- name: POSTGRES_PASSWORD\n  value: \"hunter2\"\n- name: PGDATA\n  value: /data\n", "hunter2"},
        {"      env:\n        - name: MODE\n          value: prod\n        - name: API_TOKEN\n          value: "
         "hunter2\n",
         "hunter2"},
        {"  - image: app\n    env:\n    - value: hunter2\n      name: GITHUB_TOKEN\n", "hunter2"},
        {R"({"Name": "/prod/db/password", "Type": "SecureString", "Value": "hunter2", "Version": 3})", "hunter2"},
        {"[\n  {\n    \"ParameterKey\": \"DbPassword\",\n    \"ParameterValue\": \"hunter2\"\n  }\n]", "hunter2"},
        {R"({"value": "hun\"ter2", "tags": {"a": 1}, "key": "DEPLOY_TOKEN"})", "ter2"},
        {"environment: [{name: SMTP_PASSWORD, value: hunter2}]", "hunter2"},
        // Lines whose breaks are escaped, as an error that quotes a server gives them.
        {R"(did not run (Authorization: Basic dXNlcjpodW50ZXIy\x0adb.pass = hunter2\x0aok))", "hunter2"},
        {R"({"out": "Authorization: Basic dXNlcjpodW50ZXIy\nDB_PASS=hunter2\n"})", "hunter2"},
        // The options and operands of other programs that take a password.
        {"ssh-keygen -p -P old1pw -N hunter2 -f k", "hunter2"},
        {"ssh-keygen -p -P hunter2 -N '' -f k", "hunter2"},
        {"openssl enc -aes256 -k hunter2 -in f", "hunter2"},
        {"xfreerdp /u:bob /p:hunter2 /v:host", "hunter2"},
        {"ldappasswd -x -D cn=admin -W -s hunter2 uid=bob", "hunter2"},
        {"az login -u bob -p hunter2", "hunter2"},
        {"isql mydsn bob hunter2", "hunter2"},
        {"sqlplus -S scott/hunter2@orcl @report.sql", "hunter2"},
        {"expdp system/hunter2 directory=dumps dumpfile=a.dmp", "hunter2"},
        {"rman target sys/hunter2@prod", "hunter2"},
        // A network device's configuration, as it lists it.
        {"enable secret 0 hunter2\n", "hunter2"},
        {"username admin privilege 15 password 0 hunter2\n", "hunter2"},
        {"snmp-server community hunter2 RO\n", "hunter2"},
        {"line vty 0 4\n password 7 0822455D0A16\n login\n", "0822455D0A16"},
        {"interface Tunnel0\n ip ospf message-digest-key 1 md5 7 hunter2\n", "hunter2"},
        {"crypto isakmp key hunter2 address 192.0.2.1\n", "hunter2"},
        {"router bgp 65000\n neighbor 192.0.2.2 password hunter2\n", "hunter2"},
    };
    return cases;
}

TEST(Redact, HidesEverySecretFormInTheTable) {
    for (const auto& [text, secret] : secret_cases()) {
        const std::string redacted = redact_secrets(text);
        EXPECT_FALSE(redacted.contains(secret)) << testing::PrintToString(text) << " -> " << redacted;
        EXPECT_TRUE(redacted.contains("[REDACTED")) << testing::PrintToString(text);
        EXPECT_TRUE(holds_secret_form(text)) << testing::PrintToString(text);
        EXPECT_EQ(redact_secrets(redacted), redacted) << testing::PrintToString(text);
    }
}

// What looks like those forms and is none stays for whoever reads it.
TEST(Redact, LeavesWhatOnlyLooksLikeTheNewForms) {
    for (const std::string& text : std::vector<std::string>{
             "mysql -p app < dump.sql",
             "grep -p pattern file",
             "ssh -p 2222 host",
             "curl -u admin https://x/",
             "Authorization: required",
             "2001:1234:5678:9012:abcd::1",
             "12:34:56 up 3 days",
             "ls -l --color=auto",
             "-----BEGIN CERTIFICATE-----\n" +
                 repeated("MIIDdzCCAl+gAwIBAgIEAgAAuTANBgkqhkiG9w0BAQUFADBaMQswCQYDVQQGEwJJ\n", 3) +
                 "-----END CERTIFICATE-----\n",
             "PWD=/home/u\nOLDPWD=/tmp\n",
             "the password field is required",
             "*.log",
             "passed: 12, failed: 0",
             hex_dump("hello, world: nothing to hide in here at all\n", false),
             "\x1b[01;34mbin\x1b[0m  \x1b[01;34metc\x1b[0m  \x1b[01;32mrun.sh\x1b[0m\n",
             R"(<input type="password" name="password"> <a href="/forgot">Forgot?</a>)",
             R"(<input type="hidden" name="csrf_token" value="{{ csrf_token }}">)",
             "echo hello | grep h",
             "echo \"$PW\" | sudo -S id",
             "echo done || sudo -S true",
             "echo \"$PW\" | tee -a log | sudo -S id",
             "awk '{print}' log | tee x | sudo -S id",
             "echo x | sudo tee /etc/motd",
             "docker run -p 8080:80 nginx",
             "x := y",
             "a ==> b",
             "The cookie: a sweet baked food",
             "apiVersion: v1\nkind: ConfigMap\ndata:\n  color: blue\n",
             "Set password for the account in the form",
             "PasswordAuthentication yes\nPermitEmptyPasswords no\n",
             "auth required pam_unix.so\nauth-user-pass /etc/openvpn/login.txt\n",
             "Password expired\n",
             "passwd bob\npass ls\n",
             "Password reset\n==============\nToken expiry\n",
             "type User struct {\n\tToken string\n\tSecret []byte\n\tKey *rsa.PrivateKey\n}\n",
             "aws configure set region eu-west-1",
             "git config --global user.name alice",
             "mc ls backup/bucket",
             "vault kv get secret/app",
             "kubectl create secret generic app --from-file=./app.env",
             "secrets:\n  password:\n    file: /run/secrets/db\n",
             "GET /search?q=a%20b HTTP/1.1",
             "env:\n- name: DB_PASSWORD\n  valueFrom:\n    secretKeyRef:\n      name: db\n      key: password\n",
             "env:\n- name: DB_PASSWORD\n  value: $(DB_PASSWORD)\n- name: DB_HOST\n  value: db\n",
             "- name: TOKEN_TTL\n  value: \"3600\"\n",
             R"([{"name": "DB_HOST", "value": "db"}, {"name": "DB_PASSWORD"}, {"value": "blue"}])",
             "- name: Reset password\n  run: ./reset.sh\n",
             "enable\nusername admin privilege 15\nshow running-config\n",
             "Password 7 days before it expires\n",
             "sqlplus / as sysdba\nsqlplus scott@orcl @/opt/x/report.sql\nexpdp directory=/a dumpfile=b/c.dmp\n",
             "ssh-keygen -t ed25519 -f k -C me@host\nopenssl rand -hex 16\n",
         }) {
        EXPECT_EQ(redact_secrets(text), text);
    }
}

// What source code and its tests hold where a secret would stand: names, types, labels and placeholders. A file of
// them leaves without a question; the same names given values still ask.
TEST(Redact, CountsNoStandInAsAStoredSecret) {
    for (const std::string_view text : {
             "function save(apiKey: string) {}",
             "  hasApiKey: boolean;\n  maskSecret: boolean;",
             "const fields = { password: PasswordField, private_key: PrivateKeyFields };",
             "  passphrase: passphrase || undefined,",
             "  token: mcpStatus?.authToken || mcp.authToken || \"<your-token>\",",
             "return { ...settings, mcp: { authToken: status.authToken } };",
             "type={masked ? \"password\" : \"text\"}",
             "authType: usesKey ? \"private_key\" : \"password\",",
             "  password: \"输入登录密码\",",
             "[\"maskSecret\", \"密文存储\"],",
             "placeholder: \"-----BEGIN OPENSSH PRIVATE KEY-----\"",
             "DATABASE_URL=postgres://ops@10.0.4.12:5432/app",
             "run(\"pwd\", \"pane\", true)",
             "password: \"****\"\ntoken: __CLEAR__\napi_key: your_api_key_here\n",
             "(password: string | null = null, passphrase: string | null = null) =>",
         }) {
        EXPECT_FALSE(holds_secret_form(text)) << text;
    }
    for (const std::string_view text : {
             "password: hunter2",
             "{user: a, password: hunter2}",
             "PASSWORD=hunter2;",
             "  password: \"Tr0ub4dor&3\",",
             "db = {\"password\": \"correct horse\"}",
             "placeholder: \"-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUA\"",
             "postgres://ops:hunter2@db/app",
             "define('DB_PASSWORD', 'jumpHost');",
             "DB_PASSWORD=password",
         }) {
        EXPECT_TRUE(holds_secret_form(text)) << text;
    }
}

// Code after a secret's name is an expression whose end can be read, and no value: it stays whole. A value that only
// looks like code, or whose end cannot be read, is still hidden.
TEST(Redact, HidesAValueAndNotAnExpression) {
    for (const std::string& text : std::vector<std::string>{
             "password = get_password(user)  # comment",
             "if password == expected:",
             "token = os.environ.get(\"TOKEN\")",
             "api_key = config[\"api_key\"]",
             "$password = $_POST['password'];",
             "let token = await getToken();",
             "password: str = Field(...)",
             "token := os.Getenv(\"TOKEN\")",
             "PASSWORD = getpass.getpass()",
         }) {
        EXPECT_EQ(redact_secrets(text), text);
    }
    const Cases cases{
        {"DB_PASS = Tr0ub(4dor)", "DB_PASS = [REDACTED_SECRET])"},
        {"password = hunter[2]", "password = [REDACTED]]"},
        {"password=hunter2(", "password=[REDACTED]"},
        {"password = 'get_password(user)'", "password = '[REDACTED]'"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(redact_secrets(text), expected) << text;
}

TEST(Redact, MasksWhatTheProgramKeeps) {
    const std::string key = "-----BEGIN OPENSSH PRIVATE KEY-----\n" + repeated("b3BlbnNzaC1rZXktdjEAAAAABG5vbmUA", 2) +
                            "\n" + repeated("QyNTUxOQAAACDmVhXHBzpWcmLNHu7R6n", 2) +
                            "\n-----END OPENSSH PRIVATE KEY-----\n";
    const std::vector<std::string_view> saved{"Tr0ub4dor&3", key, "ab"};
    const std::string text =
        "$ mysql -uroot -pTr0ub4dor&3\nline " + repeated("QyNTUxOQAAACDmVhXHBzpWcmLNHu7R6n", 2) + "\nab is a word\n";
    EXPECT_EQ(mask_known_secrets(text, saved),
              "$ mysql -uroot -p[REDACTED_SAVED_SECRET]\nline [REDACTED_SAVED_SECRET]\nab is a word\n");
    EXPECT_EQ(mask_known_secrets("$ echo Tr0ub4x\b \bdor&3\r\n", saved), "$ echo [REDACTED_SAVED_SECRET]\r\n");
}

}  // namespace
}  // namespace tessaron
