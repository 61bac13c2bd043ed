/*
 * Runs the choice of the data folder against real files below a temporary folder, with the install
 * places given by hand. The tests cover when the portable folder is chosen, when it gives way to
 * the per-user one, and which files of an older folder are carried over.
 */
#include "storage/data_folder.h"

#include "base/product.h"
#include "platform/testing/fixtures.h"

namespace tessaron {
namespace {

class DataFolder : public platform::fixtures::InFolder {
protected:
    InstallPlaces places(const Path& executable = "bin/tessaron") const {
        return {folder / executable, folder / "roaming", folder / "local"};
    }

    // A file that cannot be read gives "missing", so one comparison tells copied, kept and absent
    // files apart.
    std::string carried(const Path& name) const { return platform::read_file(per_user / name).value_or("missing"); }

    const Path per_user = folder / "roaming" / product::identifier;
    const Path former = Path("roaming") / product::former_identifier;
};

TEST_F(DataFolder, IsBesideTheProgramOnRequest) {
    EXPECT_EQ(choose_data_dir(places()), per_user);
    EXPECT_EQ(choose_data_dir(places("named/Tessaron-PORTABLE.exe")), folder / "named/config");
    // Empty because the write probe was removed again and no older folder had files to give.
    EXPECT_THAT(platform::list_folder(folder / "named/config").value(), testing::IsEmpty());

    write("marked/.tessaron-portable", "");
    write("used/config/settings.json", "{}");
    for (const Path beside : {"marked", "used"}) {
        const InstallPlaces here = places(beside / "tessaron");
        EXPECT_EQ(choose_data_dir(here), folder / beside / "config");
        EXPECT_TRUE(is_in_portable_config_dir(folder / beside / "config", here));
        EXPECT_FALSE(is_in_portable_config_dir(folder / beside / "config/logs", here));
    }
}

TEST_F(DataFolder, IsPerUserWherePortableCannotBe) {
    // A file named `config` keeps the folder from being created, so the portable choice fails
    // although the program's name asks for it.
    write("blocked/config", "a file in the folder's way");
    EXPECT_EQ(choose_data_dir(places("blocked/portable")), per_user);
    EXPECT_EQ(choose_data_dir(places("T.app/contents/MacOS/portable")), per_user);
    EXPECT_EQ(choose_data_dir({.local_data = folder / "local"}), folder / "local/Tessaron");
}

TEST_F(DataFolder, ReceivesTheMostCompleteOlderFolderOnce) {
    // This folder is searched first, yet loses to the former one, which has both hosts and key.
    write("bin/settings.json", "of a folder without hosts");
    for (const auto* name : {".vault.key", "hosts.json", "snippets.json", "keys/id", "keys/deep/id"})
        write(former / name, "old");
    write(per_user / "snippets.json", "mine");

    choose_data_dir(places());
    for (const auto* name : {".vault.key", "hosts.json", "keys/id"}) EXPECT_EQ(carried(name), "old") << name;
    for (const auto* name : {"settings.json", "keys/deep/id"}) EXPECT_EQ(carried(name), "missing") << name;
    EXPECT_EQ(carried("snippets.json"), "mine");

    // The hosts and key that arrived put the folder in use, so the second call copies nothing.
    write(former / "known_hosts.json", "later");
    choose_data_dir(places());
    EXPECT_EQ(carried("known_hosts.json"), "missing");
}

TEST_F(DataFolder, ReceivesNoSecretsWithoutTheirKey) {
    for (const auto* name : {".vault.key", "hosts.json", "settings.json", "snippets.json"}) write(former / name, "old");
    // A folder in the key's place is not a file: the target does not count as in use, but the key
    // cannot be copied there.
    write(per_user / ".vault.key/in the way", "");

    choose_data_dir(places());
    EXPECT_EQ(carried("hosts.json"), "missing");
    EXPECT_EQ(carried("settings.json"), "missing");
    EXPECT_EQ(carried("snippets.json"), "old");
}

}  // namespace
}  // namespace tessaron
