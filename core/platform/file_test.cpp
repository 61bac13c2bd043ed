/*
 * Runs the file and folder calls on files below the fixture's `folder` and compares what they
 * leave behind. Several tests open one path more than once, because appending and locking show
 * their rules only between separate handles. Expected errors are `std::errc` values, so the same
 * tests serve Windows and POSIX. The last test compares path text alone.
 */
#include "platform/file.h"

#include <thread>

#include "platform/testing/fixtures.h"

namespace tessaron::platform {
namespace {

using namespace fixtures;
using Files = InFolder;

TEST_F(Files, EachModeTreatsWhatIsThereAsItPromises) {
    const Path path = write("a", "old");
    EXPECT_THAT(File::open(path, OpenMode::create_new), FailsWith(std::errc::file_exists));
    EXPECT_THAT(File::open(folder / "b", OpenMode::update), FailsWith(std::errc::no_such_file_or_directory));
    EXPECT_THAT(File::open(folder, OpenMode::read), FailsWith(std::errc::is_a_directory));
    EXPECT_FALSE(File::open(path, OpenMode::read)->write("x"));

    // Update starts at the first byte and keeps the rest, so "O" over "old" gives "Old".
    EXPECT_TRUE(File::open(path, OpenMode::update)->write("O"));
    auto first = File::open(path, OpenMode::append);
    auto second = File::open(path, OpenMode::append);
    // Each append goes to the end as it is at that moment, so the two handles continue each
    // other's text instead of overwriting it.
    EXPECT_TRUE(first->write("1") && second->write("2") && first->write("3"));
    EXPECT_EQ(read_file(path), "Old123");
    // The cut to 3 bytes leaves "Old", and the other handle's next append lands at that new end,
    // not where it last wrote.
    EXPECT_TRUE(first->truncate(3) && second->write("4"));
    EXPECT_EQ(read_file(path), "Old4");
    EXPECT_EQ(File::open(path, OpenMode::overwrite)->size(), 0U);
}

TEST_F(Files, PositionalCallsReachBeyondFourGibibytes) {
    // An offset that was cut to 32 bits on the way would turn these 5 GiB into 1 GiB.
    constexpr std::uint64_t far = 5ULL << 30;
    auto file = File::open(folder / "sparse", OpenMode::create_new, {.access = Access::owner_only});
    EXPECT_TRUE(file->write_at(far, "tail") && file->write_at(0, "head"));
    std::string buffer(8, '.');
    // The file ends at far + 4, so 3 bytes remain from far + 1. The rest of the buffer keeps its
    // dots.
    EXPECT_EQ(file->read_at(far + 1, buffer), 3U);
    EXPECT_EQ(buffer, "ail.....");
    EXPECT_EQ(file->read_at(far + 100, buffer), 0U);
    EXPECT_THAT(read_file(file->path(), 1000), FailsWith(std::errc::file_too_large));
    EXPECT_TRUE(file->truncate(4) && file->sync_and_close());
    // The limit of 4 is also the size: a file that just fits is still read.
    EXPECT_EQ(read_file(folder / "sparse", 4), "head");
}

TEST_F(Files, TheLockKeepsOutOtherHoldersButNoReader) {
    const Path path = write("count", "");
    const auto add_many = [&] {
        // Each thread opens the file for itself, since the lock is held by an open file and not by
        // a thread.
        const auto file = File::open(path, OpenMode::update);
        for (int round = 0; round < 50; ++round) {
            ASSERT_TRUE(file->lock());
            // The size is read and then used as the offset. Without the lock both threads could
            // see the same size and write one byte over the other, leaving fewer than 2 * 50 =
            // 100.
            EXPECT_TRUE(file->write_at(read_file(path).value().size(), "x"));
            file->unlock();
        }
    };
    std::thread other(add_many);
    add_many();
    other.join();
    EXPECT_EQ(file_status(path)->size, 100U);
}

TEST_F(Files, ATryForTheLockDoesNotWaitAndAClosedHolderLetsGo) {
    const Path path = write("owner", "");
    auto holder = File::open(path, OpenMode::update);
    // A handle that can only read may still take the lock.
    const auto other = File::open(path, OpenMode::read);
    EXPECT_EQ(holder->try_lock(), true);
    EXPECT_EQ(other->try_lock(), false);
    EXPECT_EQ(read_file(path), "");
    holder->close();
    EXPECT_EQ(other->try_lock(), true);
}

TEST_F(Files, OnlyReplaceAndNothingElseOverwrites) {
    const Path kept = write("kept", "kept");
    const Path fresh = write("fresh", "fresh");
    EXPECT_THAT(rename_without_replacing(fresh, kept), FailsWith(std::errc::file_exists));
    EXPECT_THAT(copy_to_new_file(fresh, kept), FailsWith(std::errc::file_exists));
    EXPECT_EQ(read_file(kept), "kept");

    EXPECT_TRUE(rename_without_replacing(fresh, folder / "moved") && replace_file(folder / "moved", kept));
    EXPECT_EQ(read_file(kept), "fresh");
    // The rename and the replacement each take the old name away, so of "kept", "fresh" and
    // "moved" only "kept" is left.
    EXPECT_EQ(list_folder(folder)->size(), 1U);
}

TEST_F(Files, ACopyKeepsContentAndPermissions) {
    const std::string content(600'000, 'k');
    const Path key = write("key", content);
    EXPECT_TRUE(File::open(key, OpenMode::update)->set_permissions(0444) && copy_to_new_file(key, folder / "copy"));
    EXPECT_EQ(read_file(folder / "copy"), content);
#ifdef _WIN32
    // What others may do with the copy is what the access list of the new file gives them: nothing.
    EXPECT_EQ(file_status(folder / "copy")->permissions, 0400U);
#else
    EXPECT_EQ(file_status(folder / "copy")->permissions, 0444U);
#endif
}

TEST_F(Files, FoldersAreMadeListedResolvedAndRemoved) {
    const Path inner = folder / "a" / path_from_utf8("ü");
    // Neither "a" nor the folder in it exists yet. The second call finds both in place and still
    // succeeds.
    EXPECT_TRUE(create_folders(inner / "", Access::owner_only) && create_folders(inner));
    const Path file = write(inner / "file", "12345");
    EXPECT_TRUE(restrict_to_owner(file));
    EXPECT_FALSE(create_folders(file / "below"));

    const auto entries = list_folder(inner).value();
    ASSERT_EQ(entries.size(), 1U);
    EXPECT_THAT(path_to_utf8(entries[0].path.parent_path()), ::testing::EndsWith("ü"));
    EXPECT_EQ(entries[0].status.size, 5U);
    EXPECT_NEAR(entries[0].status.modified_seconds, std::time(nullptr), 3600);
    // Both sides are resolved, because the path of the test folder may itself lead through a link.
    EXPECT_EQ(canonical_path(inner / ".." / ".."), canonical_path(folder).value());

    EXPECT_FALSE(remove_file(inner));
    EXPECT_THAT(remove_tree(file), FailsWith(std::errc::not_a_directory));
    EXPECT_TRUE(remove_tree(folder / "a"));
    EXPECT_THAT(remove_tree(folder / "a"), FailsWith(std::errc::no_such_file_or_directory));
    EXPECT_THAT(list_folder(inner), FailsWith(std::errc::no_such_file_or_directory));
}

TEST(Paths, WithinComparesWholeComponents) {
    EXPECT_TRUE(is_within("/tmp/a/key", "/tmp"));
    EXPECT_TRUE(is_within("/tmp/key", "/tmp/"));
    EXPECT_TRUE(is_within("/tmp", "/"));
    EXPECT_FALSE(is_within("/tmpfiles/key", "/tmp"));
    // The ".." is resolved first, which leaves "/etc/key".
    EXPECT_FALSE(is_within("/tmp/../etc/key", "/tmp"));
    EXPECT_FALSE(is_within("/key", ""));
}

}  // namespace
}  // namespace tessaron::platform
