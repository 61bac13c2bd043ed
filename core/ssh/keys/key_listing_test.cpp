#include <gmock/gmock.h>

#include "ssh/keys/key_store.h"

namespace tessaron::ssh {
namespace {

std::vector<std::string> ordered(std::vector<SshKeyInfo> keys) {
    order_ssh_keys(keys);
    std::vector<std::string> paths;
    for (const SshKeyInfo& key : keys) paths.push_back(key.path);
    return paths;
}

TEST(KeyListing, PutsManagedThenNewestThenNameFirstAndOtherwiseKeepsTheListing) {
    const auto key = [](std::string path, std::string name, bool managed, int64_t created_at) {
        return SshKeyInfo{
            .name = std::move(name), .path = std::move(path), .managed = managed, .created_at = created_at};
    };
    EXPECT_THAT(ordered({}), testing::IsEmpty());
    EXPECT_THAT(ordered({
                    key("user-new", "a", false, 900),
                    key("managed-old", "z", true, 1),
                    key("MyKey", "MyKey", true, 5),
                    key("id_rsa", "id_rsa", true, 5),
                    key("readme", "readme", true, 5),
                    key("README", "README", true, 5),
                }),
                testing::ElementsAre("id_rsa", "MyKey", "readme", "README", "managed-old", "user-new"));
    // Names that differ only in case keep their order either way round.
    EXPECT_THAT(ordered({key("first", "b", false, 0), key("second", "B", false, 0)}),
                testing::ElementsAre("first", "second"));
}

}  // namespace
}  // namespace tessaron::ssh
