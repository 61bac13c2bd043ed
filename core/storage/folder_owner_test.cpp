/*
 * Races several threads for one data folder whose lock files lie open to others, and checks that
 * `FolderOwner::take` still lets exactly one of them own it. Each round writes both lock files,
 * starts the threads, joins them and counts the successes.
 */
#include "storage/folder_owner.h"

#include <atomic>
#include <thread>

#include "base/files.h"
#include "platform/machine.h"
#include "platform/testing/fixtures.h"
#include "storage/file_names.h"

namespace tessaron {
namespace {

using FolderOwnerTest = platform::fixtures::InFolder;

TEST_F(FolderOwnerTest, OfStartsThatMakeALockOpenToOthersAnewAtOnceOneOwnsTheFolder) {
    // Windows has no such modes: nothing is made anew there.
    if (platform::os_name() == "windows") GTEST_SKIP();
    const Path data_dir = folder / "data";
    ASSERT_TRUE(platform::create_folders(data_dir, platform::Access::owner_only));
    const Path beside = folder / ".data.lock";
    for (int round = 0; round < 200; ++round) {
        // Locks that an older program left open to others, which each start would make anew.
        for (const Path& lock : {data_dir / owner_lock_file, beside}) {
            ASSERT_TRUE(write_file_atomic(lock, "", Access::usual));
            std::filesystem::permissions(lock, std::filesystem::perms(0644));
        }
        constexpr int count = 4;
        std::atomic<int> ready = 0;
        // Declared inside the round, so the winner keeps its ownership until the count is done and
        // gives it up before the next round.
        std::optional<Result<FolderOwner>> owners[count];
        std::thread starts[count];
        for (int start = 0; start < count; ++start) {
            starts[start] = std::thread([&, start] {
                // Each thread counts itself in, then waits for the rest, so that the calls to
                // `take` overlap.
                for (++ready; ready < count;) std::this_thread::yield();
                owners[start].emplace(FolderOwner::take(data_dir));
            });
        }
        for (std::thread& start : starts) start.join();
        ASSERT_EQ(std::ranges::count_if(owners, [](const auto& owner) { return owner->has_value(); }), 1)
            << "round " << round;
    }
}

}  // namespace
}  // namespace tessaron
