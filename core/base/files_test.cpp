#include "base/files.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/testing/fixtures.h"

namespace tessaron {
namespace {

using namespace platform::fixtures;
using platform::OpenMode;

/// Gives the account `nobody` write to the folder by a POSIX access list, as `setfacl -m u:nobody:rwx` does.
bool give_another_account_write(const Path& folder) {
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    constexpr uint32_t none = 0xffffffff;
    // The user's, one named account's, the group's, the most that the named may do, and everybody's.
    const Entry entries[] = {{0x01, 7, none}, {0x02, 7, 65534}, {0x04, 5, none}, {0x10, 7, none}, {0x20, 5, none}};
    std::string list(4, '\0');
    list[0] = 2;  // the version, little-endian as every entry
    for (const Entry& entry : entries) {
        for (const uint32_t value : {uint32_t{entry.tag}, uint32_t{entry.permissions}}) {
            list += static_cast<char>(value & 0xff);
            list += static_cast<char>(value >> 8);
        }
        for (int shift = 0; shift < 32; shift += 8) list += static_cast<char>((entry.id >> shift) & 0xff);
    }
    return ::setxattr(folder.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
}

class WritingFiles : public InFolder {
protected:
    /// What each way of writing a file does with `name` in `place`.
    std::vector<Result<void>> write_each_way(const Path& place, const std::string& name) const {
        const Path path = place / name;
        std::vector<Result<void>> results;
        results.push_back(write_file_atomic(path, "whole"));
        results.push_back(create_file_atomic(place / (name + ".new"), "new"));
        const auto opened = [](const Result<platform::File>& file) -> Result<void> {
            if (!file) return fail(file.error());
            return ok();
        };
        results.push_back(opened(open_private_for_append(path)));
        results.push_back(opened(open_for_writing(place / (name + ".part"), OpenMode::create_new)));
        return results;
    }
};

// A folder in which others may put a link under a name the program writes, or take the file away and put theirs in its
// place, is no place to write in: every way of writing refuses it, names it, and leaves the file that the link leads
// to as it was. The sticky bit, which lets only owners remove what they put there, makes it one.
TEST_F(WritingFiles, AFolderThatOthersMayChangeIsRefusedByEveryWayOfWriting) {
    const Path victim = write("victim", "the user's own");
    const Path shared = folder / "shared";
    ASSERT_TRUE(platform::create_folder(shared));
    std::filesystem::create_symlink(victim, shared / "app.log");
    // Where the tests may give it to a group of others, it may be written by that group as well.
    const bool to_group = ::geteuid() == 0 && ::chown(shared.c_str(), -1, 65534) == 0;
    for (const mode_t mode : {0777, 0757, 0770}) {
        if (mode == 0770 && !to_group) continue;
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        for (const Result<void>& result : write_each_way(shared, "app.log")) {
            ASSERT_FALSE(result) << std::oct << mode;
            EXPECT_THAT(result.error().chain(), testing::HasSubstr("its folder " + shared.string()));
            EXPECT_THAT(result.error().chain(), testing::HasSubstr("lets other accounts replace what it holds"));
        }
        EXPECT_EQ(platform::read_file(victim).value(), "the user's own");
        EXPECT_EQ(platform::list_folder(shared).value().size(), 1) << "nothing is made there";
    }

    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::filesystem::remove(shared / "app.log");
    for (const Result<void>& result : write_each_way(shared, "app.log")) EXPECT_TRUE(result) << result.error().chain();
}

// A folder of the user's alone in one that others may change is no place either: they may rename it away and put a
// link to another folder of the user's under its name, in which the file would then be written. Every folder above
// counts, and the sticky bit makes each one of them a place as well.
TEST_F(WritingFiles, AFolderInOneThatOthersMayChangeIsRefused) {
    const Path shared = folder / "shared";
    const Path mine = shared / "mine/deeper";
    ASSERT_TRUE(platform::create_folders(mine, platform::Access::owner_only));
    // A link there to a folder of the user's elsewhere could be made to lead to another as well.
    ASSERT_TRUE(platform::create_folders(folder / "safe", platform::Access::owner_only));
    std::filesystem::create_symlink(folder / "safe", shared / "door");
    for (const mode_t mode : {0777, 0757}) {
        ASSERT_EQ(::chmod(shared.c_str(), mode), 0);
        for (const Path& place : {mine, mine.parent_path(), shared / "door"}) {
            for (const Result<void>& result : write_each_way(place, "x")) {
                ASSERT_FALSE(result) << std::oct << mode;
                EXPECT_THAT(result.error().chain(),
                            testing::HasSubstr("lies in " + shared.string() + ", in which other accounts may replace"));
            }
        }
        EXPECT_FALSE(platform::file_status(mine / "x"));
        EXPECT_TRUE(platform::list_folder(folder / "safe")->empty());
    }
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    for (const Result<void>& result : write_each_way(mine, "x")) EXPECT_TRUE(result) << result.error().chain();
}

// Systems that give each account a group of its own, named as it, let that group write to the user's folders: such a
// folder is the user's alone, and ordinary saves into it go on.
TEST_F(WritingFiles, AFolderThatOnlyTheUsersOwnGroupMayChangeIsWrittenIn) {
    const Path own = folder / "own";
    ASSERT_TRUE(platform::create_folder(own));
    ASSERT_EQ(::chmod(own.c_str(), 0775), 0);
    const auto status = platform::file_status(own).value();
    if (!status.group_is_users_alone) GTEST_SKIP() << "the user's group here holds others too";
    EXPECT_FALSE(status.strangers_may_write());
    for (const Result<void>& result : write_each_way(own, "x")) EXPECT_TRUE(result) << result.error().chain();

    // An access list that lets another account write shows as the group's bits alone: the folder is not the user's.
    const Path listed = folder / "listed";
    ASSERT_TRUE(platform::create_folder(listed));
    if (!give_another_account_write(listed)) GTEST_SKIP() << "this file system keeps no access lists";
    EXPECT_EQ(platform::file_status(listed)->permissions, 0775U);
    EXPECT_TRUE(platform::file_status(listed)->strangers_may_write());
    for (const Result<void>& result : write_each_way(listed, "x")) {
        ASSERT_FALSE(result);
        EXPECT_THAT(result.error().chain(), testing::HasSubstr("lets other accounts replace what it holds"));
    }
}

TEST_F(WritingFiles, AFolderOfAnotherAccountIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the system's account can give a folder to another";
    const Path theirs = folder / "theirs";
    ASSERT_TRUE(platform::create_folder(theirs));
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    for (const Result<void>& result : write_each_way(theirs, "x")) {
        ASSERT_FALSE(result);
        EXPECT_THAT(result.error().chain(), testing::HasSubstr("belongs to another account"));
    }
}

// What grows in place is never opened through a link, even one of the user's own in a folder of the user's: the
// program's name for it could lead anywhere. A file saved whole keeps a link of the user's, and replaces its target.
TEST_F(WritingFiles, WhatGrowsInPlaceFollowsNoLinkAndAWholeSaveKeepsTheUsersOwn) {
    const Path victim = write("victim", "the user's own");
    std::filesystem::create_symlink(victim, folder / "log");
    std::filesystem::create_symlink(folder / "missing", folder / "part");
    const auto appended = open_private_for_append(folder / "log");
    ASSERT_FALSE(appended);
    EXPECT_THAT(appended.error().chain(), testing::HasSubstr("it is a link"));
    EXPECT_FALSE(open_for_writing(folder / "part", OpenMode::create_new));
    EXPECT_FALSE(open_for_writing(folder / "log", OpenMode::overwrite));
    EXPECT_FALSE(platform::file_status(folder / "missing")) << "nothing is made where a link leads";
    EXPECT_EQ(platform::read_file(victim).value(), "the user's own");

    ASSERT_TRUE(write_file_atomic(folder / "log", "saved"));
    EXPECT_EQ(platform::read_file(victim).value(), "saved");
    EXPECT_TRUE(platform::file_status(folder / "log", platform::Links::no_follow)->is_symlink());
}

}  // namespace
}  // namespace tessaron
