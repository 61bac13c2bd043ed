/*
 * Checks both path tests against tables of paths that must be told as stores or folders holding
 * them, and of near misses that must not. The verdicts come from the text alone, so none of the
 * paths has to exist. A change to the name lists or to how paths are split shows up here.
 */
#include "safety/secret_stores.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

// No home is passed, so "~" is an ordinary name here and a match must come from the names that
// follow.
TEST(SecretStores, AreKnownWhereverTheyLieAndHoweverTheyAreWritten) {
    for (const auto* path :
         {"~/snap/firefox/common/.mozilla/firefox/p.default/key4.db", "snap/chromium/common/chromium/Default/Cookies",
          "/mnt/backup/home/alice/.local/share/TelegramDesktop/tdata/key_datas", "app/.git/git-crypt/keys/default",
          "deploy/ansible/.vault_pass", "deploy/vault-password.txt", "ops/restic-password", "KeePass/Work.kdbx",
          "C:\\Users\\a\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Login Data",
          "C:\\Users\\a\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\p\\logins.json", "/srv/x/../y/.netrc",
          "copy/Library/Keychains/login.keychain-db", "/srv/app/.env", "/srv/app/.env.local", "/home/u/.bash_history",
          "/srv/project/.vscode/settings.json", "/backup/id_ed25519.old",
          // A home from Windows or a Mac kept elsewhere, a browser's storage in a program built on one, and the names
          // that Windows opens as another.
          "/mnt/backup/alice/AppData/Roaming/Microsoft/Credentials/DFBE70A7E5CC19A398EBF1B96859CE5D",
          "D:\\old\\alice\\AppData\\Roaming\\Microsoft\\Protect\\S-1-5-21\\x",
          "copy/Library/Application Support/Google/Chrome/Default/Cookies",
          "copy/discord/Local Storage/leveldb/000003.log", "C:\\Users\\a\\proj\\Login Data.",
          "C:\\Users\\a\\proj\\key4.db::$DATA", "C:\\Users\\a\\.ssh. \\config"}) {
        EXPECT_TRUE(is_secret_store_path(path)) << path;
    }
    // Near misses: ".pub" is let through before "id_ed25519" can match as a start, and "vault.ts"
    // lacks a second word such as "pass" or "key". "" and "/" leave no names, which is false here
    // though "/" is true below.
    for (const auto* path : {"site/index.html", "site/.well-known/security.txt", "site/.htaccess", "", "/",
                             "site/css/cookie-consent.css", "keys/id_ed25519.pub", "project/src/vault.ts",
                             "/srv/app/env.example", "C:\\site\\index.html", "C:\\Users\\a\\site\\img\\logo.png"}) {
        EXPECT_FALSE(is_secret_store_path(path)) << path;
    }
}

TEST(SecretStores, AFolderThatHoldsOneIsReadWithIt) {
    for (const auto* folder : {"/", "/etc", "/etc/", "/etc/ssh", "/root", "/home", "/home/alice", "/home/u", "~", ".",
                               "~/.ssh", "~/.password-store", "/var/lib/postgresql", "/var", "/var/lib", "/Users/a",
                               "/home/u/../bob", "/srv/x/../../etc"}) {
        EXPECT_TRUE(holds_secret_store(folder, "/home/u")) << folder;
    }
    for (const auto* folder : {"/srv/app", "/var/www/site", "/home/u/project", "~/project", "project", "/tmp/build",
                               "/usr/share/doc", "/home/alice/src/app", "/var/log/nginx"}) {
        EXPECT_FALSE(holds_secret_store(folder, "/home/u")) << folder;
    }
}

}  // namespace
}  // namespace tessaron
