#include "mcp/local_places.h"

#include <fmt/format.h>

#include "base/base64.h"
#include "base/paths.h"
#include "base/text.h"
#include "platform/file.h"
#include "platform/testing/fixtures.h"
#include "safety/own_places.h"

namespace tessaron::mcp {
namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;

using platform::fixtures::InFolder;
using LocalFiles = InFolder;

TEST(LocalPlaces, RateADownloadByWhatItsFilesWouldDo) {
    const LocalPlaces places{.home = "/home/u",
                             .downloads = {"/home/u/Downloads", "/data/downloads"},
                             .sensitive = {"/home/u/bin", "/opt/tessaron", "/home/u/conf"},
                             .data_dir = "/data"};
    const std::vector<std::pair<std::string, LocalWrite>> cases{
        {"/home/u/Downloads/report.pdf", LocalWrite::downloads},
        {"/data/downloads/a/b.txt", LocalWrite::downloads},
        {"/home/u/notes/a.txt", LocalWrite::elsewhere},
        {"/home/u/Downloads-evil/a.txt", LocalWrite::elsewhere},
        {"/home/u/Downloads/../.bashrc", LocalWrite::sensitive},
        {"/home/u/.local/bin/x", LocalWrite::sensitive},
        {"/home/u/.config/systemd/user/x.service", LocalWrite::sensitive},
        {"/tmp/x", LocalWrite::elsewhere},
        {"/home/u/.bash_profile", LocalWrite::sensitive},
        {"/home/u/.config/autostart/x.desktop", LocalWrite::sensitive},
        {"/home/u/.local/share/systemd/user/x.service", LocalWrite::sensitive},
        {"/home/u/Downloads/.ssh/authorized_keys", LocalWrite::sensitive},
        {"/home/u/BIN/tool", LocalWrite::sensitive},
        {"/home/u/conf/x", LocalWrite::sensitive},
        {"/opt/tessaron/tessaron-mcp", LocalWrite::sensitive},
        {"/data/settings.json", LocalWrite::sensitive},
        {"/data/downloads/../.vault.key", LocalWrite::sensitive},
        {"/usr/local/bin/x", LocalWrite::sensitive},
        {"/etc/xdg/autostart/x.desktop", LocalWrite::sensitive},
        {"/home/other/.profile", LocalWrite::sensitive},
        {"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\x.lnk",
         LocalWrite::sensitive},
        {"/usr/bin/x", LocalWrite::sensitive},
        {"/srv/site/bin/x", LocalWrite::elsewhere},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(rate_local_write(path, places), expected) << path;

    // A download folder that is the data folder itself leaves the data folder sensitive.
    const LocalPlaces whole{.home = "/home/u", .downloads = {"/data"}, .data_dir = "/data"};
    EXPECT_EQ(rate_local_write("/data/hosts.json", whole), LocalWrite::sensitive);
}

// A place is read for the credentials it keeps: a folder of programs or of what starts at boot keeps code, which is
// judged by what it holds, and a project's `bin` is no system's.
TEST(LocalPlaces, KnowCredentialPlacesByWhatTheyKeep) {
    for (const std::string_view path : {"/home/u/.ssh/id_rsa", "/mnt/backup/etc/shadow", "/etc/ssl/private/x.pem",
                                        "/home/u/site/.git/config", "/var/spool/cron/crontabs/root"}) {
        EXPECT_TRUE(is_credential_place(platform::path_from_utf8(path))) << path;
    }
    for (const std::string_view path : {"/home/u/site/bin/deploy.sh", "/usr/bin/ls", "/srv/app/sbin/run",
                                        "/home/u/site/.github/workflows/ci.yml", "/home/u/site/.clang-format"}) {
        EXPECT_FALSE(is_credential_place(platform::path_from_utf8(path))) << path;
    }
}

// Source code that names a secret in its place goes unasked; the same file with a value asks.
TEST(LocalPlaces, OrdinarySourcesHoldNoSecret) {
    EXPECT_FALSE(
        holds_secret("const hint = \"-----BEGIN OPENSSH PRIVATE KEY-----\";\n"
                     "function save(apiKey: string, password = \"\") {}\n"
                     "const label = { password: \"输入登录密码\", token: status?.authToken || \"<your-token>\" };\n"));
    EXPECT_TRUE(holds_secret("-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAA\n"));
    EXPECT_TRUE(holds_secret("const config = { password: \"Tr0ub4dor&3\" };\n"));
}

TEST(LocalPlaces, TheSearchPathTheSessionsFoldersAndTheProgramFolderAreSensitive) {
    const platform::fixtures::ScopedVariable path("PATH", "/usr/bin::/home/u/.local/bin:relative");
    const platform::fixtures::ScopedVariable data("XDG_DATA_HOME", "/srv/u/share");
    const platform::fixtures::ScopedVariable config("XDG_CONFIG_DIRS", "/opt/xdg:/srv/xdg");
    const LocalPlaces places = find_local_places("/data", "");
    const auto has = [&](const Path& folder) {
        return std::ranges::find(places.sensitive, folder) != places.sensitive.end();
    };
    EXPECT_TRUE(has("/home/u/.local/bin"));
    // Services and login items are read from these as well.
    for (const Path folder : {"/srv/u/share", "/opt/xdg", "/srv/xdg"}) EXPECT_TRUE(has(folder)) << folder;
    EXPECT_TRUE(has(std::filesystem::current_path()));
    EXPECT_TRUE(has(std::filesystem::current_path() / "relative"));
    EXPECT_TRUE(has(canonical_or_same(platform::executable_path().value().parent_path())));
}

TEST(LocalPlaces, AnotherServerShowsTheDataFolderByItsPathsAndItsNames) {
    const platform::fixtures::ScopedVariable home("HOME", "/home/u");
    const Path data_dir = "/home/u/.local/share/example.tessaron.desktop";
    const std::vector<std::string> elsewhere = find_own_places_elsewhere(data_dir);
    for (const std::string_view place :
         {"/home/u/.local/share/example.tessaron.desktop", "~/.local/share/example.tessaron.desktop",
          "*/example.tessaron.desktop", "*/example.tessaron.app", "*/.vault.key", "*/.tessaron.lock",
          "*/mcp-runtime.json"}) {
        EXPECT_NE(std::ranges::find(elsewhere, place), elsewhere.end()) << place;
    }
    // A name that other programs give their files counts only inside the folder.
    EXPECT_EQ(std::ranges::find(elsewhere, "*/hosts.json"), elsewhere.end());
    // Nor does the name of a folder chosen elsewhere, when it could be anybody's: its path does.
    const std::vector<std::string> chosen = find_own_places_elsewhere("/srv/t");
    EXPECT_NE(std::ranges::find(chosen, "/srv/t"), chosen.end());
    EXPECT_EQ(std::ranges::find(chosen, "*/t"), chosen.end());

    // A server that shows the folder elsewhere, as a home folder mounted at another place, holds it there.
    const std::vector<std::string> shown =
        find_own_places_shown_at(data_dir, "/net/u/.local/share/example.tessaron.desktop");
    EXPECT_NE(std::ranges::find(shown, "/net/u/.local/share/example.tessaron.desktop"), shown.end());
}

// On this machine a second road to the data folder reaches it as its name does: a hard link of a file in it, a link of
// the folder, a link of a folder above it (as a bind mount shows one, by the same device and node).
TEST_F(LocalFiles, TheDataFolderIsKnownByWhatItIsHoweverItIsReached) {
    const Path data_dir = folder / "home/.config/example.tessaron.desktop";
    write("home/.config/example.tessaron.desktop/settings.json", "{}");
    write("home/.config/example.tessaron.desktop/keys/id_ed25519", "key");
    write("home/.config/other/app.conf", "{}");
    write("tmp/notes.txt", "notes");
    std::filesystem::create_hard_link(data_dir / "settings.json", folder / "tmp/innocent");
    std::filesystem::create_directory_symlink(data_dir, folder / "tmp/d");
    std::filesystem::create_directories(folder / "mnt");
    std::filesystem::create_directory_symlink(folder / "home/.config", folder / "mnt/c");
    // Another root of this machine, as `/proc/<id>/root` is, reached only through a pattern.
    std::filesystem::create_directories(folder / "proc/1");
    std::filesystem::create_directory_symlink(folder, folder / "proc/1/root");
    const std::string root = platform::path_to_utf8(folder);
    // A file the program holds open is reached through its descriptors, as `/proc/<id>/fd/<n>` shows them.
    const platform::File held = platform::File::open(data_dir / "settings.json", platform::OpenMode::read).value();

    const auto reaches = [&](const std::string& command) {
        const std::vector<std::string> words = command_path_words(command);
        std::vector<std::string> places = find_own_places(data_dir);
        std::ranges::copy(find_own_places_through(words, data_dir), std::back_inserter(places));
        return command_reaches_own_place(command, root + "/home", places);
    };
    for (const std::string& command : {
             "cp /tmp/x '" + root + "/tmp/innocent'",
             "base64 '" + root + "/tmp/d/keys/id_ed25519'",
             "tar c '" + root + "/tmp/d'",
             "echo x > '" + root + "/tmp/d/new.json'",
             "cat '" + root + "/mnt/c/'*/settings.json",
             "cp /tmp/x '" + root + "/mnt/c/example.tessaron.desktop/settings.json'",
             "base64 '" + root + "'/proc/*/root/home/.config/e*/s*",
             "base64 '" + root + "'/proc/?/r*/home/.config/*/k*/*",
             "truncate -s0 /proc/[s]elf/fd/*"s,
         }) {
        EXPECT_TRUE(reaches(command)) << command;
    }
    for (const std::string& command : {
             "cat '" + root + "/tmp/notes.txt' '" + root + "/mnt/c/other/app.conf'",
             "cat '" + root + "/mnt/c/'*.txt",
             "cp /tmp/x '" + root + "/mnt/c/new/app.conf'",
             "ls '" + root + "/mnt/c'",
             "cat '" + root + "'/proc/*/root/tmp/n*",
             "cat '" + root + "'/proc/*/root/home/.config/o*/*",
         }) {
        EXPECT_FALSE(reaches(command)) << command;
    }
}

TEST_F(LocalFiles, ASecretIsKnownByItsPlaceItsNameOrItsContent) {
    const std::string key_line = "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW";
    const std::vector<std::pair<Path, std::string>> secrets{
        {"backup/work", "-----BEGIN OPENSSH PRIVATE KEY-----\n" + key_line + "\n"},
        {"notes/key.txt", "config\n-----BEGIN EC PRIVATE KEY-----\nMHcCAQEE\n"},
        {"a/server", "PuTTY-User-Key-File-3: ssh-ed25519\nEncryption: none\n"},
        {"b/blob", std::string("openssh-key-v1\0\0\0\0", 18)},
        {"c/cfg", "[default]\naws_secret_access_key = x\n"},
        {"d/id_ed25519", "anything"},
        {"e/deploy.PPK", "anything"},
        {"f/.ssh/config", "Host x"},
        {"g/.netrc", "machine x"},
    };
    for (const auto& [name, content] : secrets) EXPECT_TRUE(is_secret_file(write(name, content))) << name;

    for (const auto& [name, content] : std::vector<std::pair<Path, std::string>>{
             {"site/index.html", "<html>"},
             {"certs/server.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"},
             {"keys/id_ed25519.pub", "ssh-ed25519 AAAA x"},
             {"docs/about-keys.md", "A PRIVATE KEY is kept secret."}}) {
        EXPECT_FALSE(is_secret_file(write(name, content))) << name;
    }
    // A key after any amount of padding, across the pieces that are read, is a key; a store's mark counts at its start.
    for (const size_t padding : {size_t(64 << 10), size_t(1 << 20) - 20, size_t(3 << 20) + 7}) {
        EXPECT_TRUE(is_secret_file(write("big", std::string(padding, 'x') + "-----BEGIN ENCRYPTED PRIVATE KEY-----\n")))
            << padding;
    }
    EXPECT_TRUE(is_secret_file(write("store", std::string("\xfe\xed\xfe\xed\0\0\0\2", 8))));
    // Keys in binary form: bare, RSA and PKCS #12 with long lengths, EC with a short one; a certificate is none.
    for (const std::string_view start :
         {"\x30\x82\x04\xbd\x02\x01\x00\x30\x0d\x06"sv, "\x30\x82\x04\xa4\x02\x01\x00\x02\x82\x01"sv,
          "\x30\x82\x09\x8b\x02\x01\x03\x30\x82\x09"sv, "\x30\x77\x02\x01\x01\x04\x20\x5a"sv}) {
        EXPECT_TRUE(is_secret_file(write("server.der", std::string(start)))) << testing::PrintToString(start);
    }
    EXPECT_FALSE(is_secret_file(write("cert.der", "\x30\x82\x03\x21\x30\x82\x02\x09\xa0\x03")));
    EXPECT_FALSE(is_secret_file(write("zeros.txt", "0\x02\x01\x00 is not a key, too short")));
    EXPECT_FALSE(is_secret_file(write("image", std::string(1 << 20, 'x') + "\xfe\xed\xfe\xed")));
    EXPECT_FALSE(is_secret_file(write("log", std::string(3 << 20, 'x') + "-----BEGIN CERTIFICATE-----\n")));
}

TEST(LocalPlaces, ACredentialStoreIsKnownByItsPlaceOrNameAtAnyDepth) {
    for (const std::string_view path :
         {"/home/u/.boto", "/home/u/.config/hub", "/home/u/.local/share/keyrings/login.keyring",
          "/home/u/.mozilla/firefox/x/logins.json", "/srv/app/.env.production", "/srv/app/prod.env",
          "/srv/app/vars.tfvars", "/srv/x/.zsh_history", "/home/u/psql_history", "/srv/x/mysql_history.bak",
          "/srv/x/.lesshst", "/srv/x/token", "/srv/x/application_default_credentials.json", "/srv/x/http.keytab",
          "/tmp/krb5cc_1000", "/srv/x/secrets.prod.yml", "/proc/self/environ", "/proc/1/cmdline",
          // Below the first level of a home, in sandboxed programs' folders, in projects and in copies of a home.
          "/home/u/snap/firefox/common/.mozilla/firefox/p.default/key4.db",
          "/home/u/snap/firefox/common/.mozilla/firefox/p.default/cookies.sqlite",
          "/home/u/snap/chromium/common/chromium/Default/Login Data",
          "/home/u/projects/app/.git/git-crypt/keys/default", "/home/u/projects/app/ansible/vault_pass.txt",
          "/home/u/projects/app/.git/config", "/mnt/backup/home/alice/.config/google-chrome/Default/Cookies",
          "/mnt/backup/home/alice/.thunderbird/x.default/logins.json", "/mnt/backup/alice/Local State",
          "/media/usb/Passwords.KDBX", "/other/.hidden-folder/readme.txt"}) {
        EXPECT_TRUE(is_credential_place(path)) << path;
    }
    for (const std::string_view path :
         {"/home/u/site/index.html", "/home/u/report.csv", "/home/u/notes/todo.md", "/home/u/site/.gitignore",
          "/home/u/site/.well-known/security.txt", "/srv/history/2026.md", "/home/u/site/css/cookies-banner.css",
          "/home/u/site/img/logo.png", "/home/u/snap/notes.txt"}) {
        EXPECT_FALSE(is_credential_place(path)) << path;
    }
}

TEST_F(LocalFiles, AStoreIsKnownByTheSecretFormsItHolds) {
    const std::string body = "Zm9vYmFyYmF6cXV4cXV1eGNvcmdlZ3JhdWx0Z2FycGx5";
    for (const auto& [name, content] : std::vector<std::pair<Path, std::string>>{
             {"ci/pipeline.yml", "variables:\n  X: glpat-" + body + "\n"},
             {"bot/notes.txt", "slack: xoxp-1234-5678-" + body + "\n"},
             {"etc-copy/passwd.bak", "root:$y$j9T$F5Jx5fExrKuPp53xLKQ..1$" + body + ":19000:0:99999:7:::\n"},
             {"app/settings.ini", "[db]\nhost = db1\nPassword = hunter2\n"},
             {"app/config.json", R"({"service": {"api_key": "k-123"}})"},
             {"wg/office.conf", "[Interface]\nPrivateKey = yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=\n"},
             {"export/vault.csv", "folder,name,login_uri,login_username,login_password\n,mail,https://m,u,p\n"},
             {"web/.htpasswd.bak", "u:$apr1$abcdefgh$0123456789abcdefghijkl\n"},
             {"az/storage.txt", "DefaultEndpointsProtocol=https;AccountName=a;AccountKey=bXlrZXk=;\n"},
             {"ci/netrc", "machine api.example login bot password s3cret\n"},
             {"dl/session", "# Netscape HTTP Cookie File\n.example\tTRUE\t/\tTRUE\t0\tsid\tabc\n"},
         }) {
        EXPECT_TRUE(is_secret_file(write(name, content))) << name;
    }
    for (const auto& [name, content] : std::vector<std::pair<Path, std::string>>{
             {"site/index.html", "<form>Password: <input type=\"password\" name=\"password\"></form>"},
             {"data/report.csv", "month,total\n2026-11,1200\n"},
             {"notes/meeting.md", "We will rotate the database password on Friday.\n"}}) {
        EXPECT_FALSE(is_secret_file(write(name, content))) << name;
    }
    // What cannot be read through, a device or a folder, is not told harmless.
    EXPECT_TRUE(is_secret_file("/dev/zero"));
    EXPECT_TRUE(is_secret_file(write("a/x", "x").parent_path() / "nothing-here"));
}

/// Bytes as `xxd` shows them, and as `od -x` does on a little-endian machine, its words' bytes swapped.
std::string hex_dump(std::string_view bytes, bool swapped) {
    std::string dump;
    for (size_t line = 0; line < bytes.size(); line += 16) {
        dump += swapped ? fmt::format("{:07o}", line) : fmt::format("{:08x}:", line);
        const std::string_view row = bytes.substr(line, 16);
        for (size_t at = 0; at + 1 < row.size(); at += 2) {
            const auto first = static_cast<unsigned char>(row[swapped ? at + 1 : at]);
            const auto second = static_cast<unsigned char>(row[swapped ? at : at + 1]);
            dump += fmt::format(" {:02x}{:02x}", first, second);
        }
        dump += swapped ? "\n" : "  " + replace_all(row, "\n", ".") + "\n";
    }
    return dump;
}
std::string xxd(std::string_view bytes) {
    return hex_dump(bytes, false);
}
std::string od_words(std::string_view bytes) {
    return hex_dump(bytes, true);
}

/// Bytes as random as a compressed or encrypted file's, the same on every run.
std::string packed(size_t size) {
    std::string bytes;
    for (uint32_t state = 12345; bytes.size() < size;) {
        state = state * 1103515245 + 12345;
        bytes.push_back(static_cast<char>(state >> 16));
    }
    return bytes;
}
std::string repeated(std::string_view text, size_t times) {
    std::string result;
    while (times-- > 0) result += text;
    return result;
}

TEST_F(LocalFiles, WhatIsNotReadThroughIsNoHarmlessFile) {
    const std::string key = "-----BEGIN OPENSSH PRIVATE KEY-----\nb3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQ\n";
    // Pictures that end where their formats end them.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x00\x00\x10", 20) +
                            std::string(100, '\0') + std::string("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    const std::string jpeg = "\xff\xd8\xff\xe0\x00\x10JFIF" + std::string(100, '\0') + "\xff\xd9";
    const auto utf16 = [](std::string_view text) {
        std::string wide = "\xff\xfe";
        for (const char c : text) wide += std::string{c, '\0'};
        return wide;
    };
    std::string lines;
    for (const std::string& line : {"aws_access_key_id = AKIAIOSFODNN7EXAMPLE\n",
                                    "aws_secret_access_key = wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY\n"}) {
        lines += line;
    }
    const std::string padding(2 << 20, 'x');
    for (const auto& [name, content] : std::vector<std::pair<Path, std::string>>{
             {"backup/home-backup.tar.gz", "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03"},
             {"backup/home.tar", std::string(257, '\0') + "ustar\x0000"},
             {"backup/site.zip", "PK\x03\x04\x14\x00\x00\x00"},
             {"notes/notes.txt.gz", "\x1f\x8b\x08\x08"},
             {"docs/keys.docx", "PK\x03\x04\x14\x00\x06\x00"},
             {"docs/old.doc", "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"},
             {"data/logins", std::string("SQLite format 3\0", 16)},
             {"data/dump.xz", std::string("\xfd"
                                          "7zXZ\x00\x00",
                                          7)},
             {"data/page.br", "\x1b\x05\x00\xf8"},
             {"notes/key-utf16.txt", utf16(key)},
             {"notes/key.b64", base64_encode(key)},
             {"notes/key-wrapped.b64", base64_encode(key).insert(20, "\n")},
             {"notes/aws.hex", hex_encode(lines)},
             {"notes/key.b64.b64", base64_encode(base64_encode(key))},
             {"logs/app.log", padding + key + padding + "x"},
             {"img/banner.png", "\x89PNG\r\n\x1a\n" + padding + "PK\x05\x06" + std::string(18, '\0')},
             {"logs/big.log", "ID3" + padding + key + padding},
             {"notes/backup.b64",
              base64_encode(std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10) + padding.substr(0, 40))},
             // Compressed by a library, encrypted, or keys in a binary form, whatever the name.
             {"notes/notes.dat", "\x78\x9c\x9d\x90\x49\x6e\x83\x40"},
             {"notes/key.enc", "Salted__\x28\x99\x1f\x3d"},
             {"keys/key.der", "\x30\x81\x9b\x30\x57\x06\x09\x2a\x86\x48\x86\xf7\x0d\x01\x05\x0d\x30\x4a"s},
             {"keys/backup.bin", "\x94\x58\x04\x6b\x1e\x2f\x10\x16\x09\x2b"s},
             {"keys/export", "\0GITCRYPTKEY\0\0\0\2"s},
             {"keys/store.jceks", "\xce\xce\xce\xce\0\0\0\2"s},
             // A key in a hex dump, as `xxd` and `od -x` show one.
             {"notes/key.xxd", xxd(key)},
             {"notes/key.od", od_words(key)},
             // Something after a picture's end, and an archive whose comment hides its directory from the end.
             {"img/logo.png", png + "\x1f\x8b\x08\x00\x00\x00\x00\x00"s},
             {"img/photo.jpg", jpeg + "Salted__\x28\x99\x1f\x3d"},
             // Packed bytes with no mark: a stream of deflate or brotli, a cipher's output.
             {"notes/notes.txt", packed(300)},
             {"notes/readme.txt", "readme\n" + std::string("PK\x05\x06", 4) + std::string(16, '\0') + "\xff\xff" +
                                      std::string(0xffff, 'c')},
         }) {
        EXPECT_TRUE(is_secret_file(write(name, content))) << name;
    }
    // A site: pages, styles with a picture inline, scripts, pictures and fonts.
    for (const auto& [name, content] : std::vector<std::pair<Path, std::string>>{
             {"site/index.html", "<!doctype html><title>Shop</title><p>Welcome</p>"},
             {"site/css/main.css",
              "body{background:url(data:image/png;base64," + base64_encode(png + padding.substr(0, 300)) + ")}"},
             {"site/js/app.min.js", "function a(b,c){return b+c}var d=\"0123456789abcdef0123456789abcdef0123\";"},
             {"site/img/logo.png", png},
             {"site/img/photo.jpg", jpeg},
             {"site/img/dot.gif", "GIF89a\x01\x00\x01\x00\x00\x00\x00;"s},
             {"site/fonts/a.woff2", "wOF2\x00\x01\x00\x00"},
             {"site/video/intro.mp4", std::string("\0\0\0\x18"
                                                  "ftypmp42",
                                                  12) +
                                          padding + key + padding},
             {"site/data/prices.json", R"({"sku": "A-1", "price": 12})"},
             {"site/zh/index.html", repeated("<p>欢迎光临本店，价格实惠，品质保证。</p>\n", 40)},
             {"site/app/server",
              "\x7f"
              "ELF" +
                  packed(4096)},
             {"site/audio/intro.aac", "\xff\xf1" + packed(4096)},
         }) {
        EXPECT_FALSE(is_secret_file(write(name, content))) << name;
    }
}

TEST_F(LocalFiles, AnUploadIsJudgedAgainOnTheHandleThatIsSent) {
    const Path data = write("data/settings.json", "{}").parent_path();
    const Path planned = write("site/page.html", "<p>hello</p>");
    const Path key = write("home/id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n");
    const auto check = [&](const Path& path) {
        return check_upload_source(platform::File::open(path, platform::OpenMode::read).value(), planned, data);
    };
    EXPECT_TRUE(check(planned));
    // Swapped after it was opened: the handle is not what the path now leads to.
    {
        const platform::File opened = platform::File::open(planned, platform::OpenMode::read).value();
        const Path other = write("site/other.html", "<p>other</p>");
        std::filesystem::rename(other, planned);
        EXPECT_FALSE(check_upload_source(opened, planned, data));
    }
    // A link to a key, met when the file is opened, is judged where it leads.
    std::filesystem::remove(planned);
    std::filesystem::create_symlink(key, planned);
    EXPECT_FALSE(check(planned));
    // And a file that holds a key by now, whatever its name.
    std::filesystem::remove(planned);
    write("site/page.html", "<p>hello</p>\n-----BEGIN RSA PRIVATE KEY-----\nMIIE\n");
    EXPECT_FALSE(check(planned));
}

}  // namespace
}  // namespace tessaron::mcp
