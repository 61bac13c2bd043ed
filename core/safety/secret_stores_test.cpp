#include "safety/secret_stores.h"

#include <gtest/gtest.h>

namespace tessaron {
namespace {

TEST(SecretStores, AreKnownWhereverTheyLieAndHoweverTheyAreWritten) {
    for (const auto* path :
         {"~/snap/firefox/common/.mozilla/firefox/p.default/key4.db", "snap/chromium/common/chromium/Default/Cookies",
          "/mnt/backup/home/alice/.local/share/TelegramDesktop/tdata/key_datas", "app/.git/git-crypt/keys/default",
          "deploy/ansible/.vault_pass", "deploy/vault-password.txt", "ops/restic-password", "KeePass/Work.kdbx",
          "C:\\Users\\a\\AppData\\Local\\Google\\Chrome\\User Data\\Default\\Login Data",
          "C:\\Users\\a\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\p\\logins.json", "/srv/x/../y/.netrc",
          "copy/Library/Keychains/login.keychain-db", "/srv/app/.env", "/srv/app/.env.local", "/home/u/.bash_history",
          "/srv/project/.vscode/settings.json", "/backup/id_ed25519.old"}) {
        EXPECT_TRUE(is_secret_store_path(path)) << path;
    }
    for (const auto* path :
         {"site/index.html", "site/.well-known/security.txt", "site/.htaccess", "", "/", "site/css/cookie-consent.css",
          "keys/id_ed25519.pub", "project/src/vault.ts", "/srv/app/env.example"}) {
        EXPECT_FALSE(is_secret_store_path(path)) << path;
    }
}

}  // namespace
}  // namespace tessaron
