#include "ssh/remote_forwards.h"

#include <gtest/gtest.h>

namespace tessaron::ssh {
namespace {

TEST(RemoteForwards, PrefersTheExactAddressThenWildcardsThenAnyOnThePort) {
    RemoteForwardRegistry registry;
    const std::vector<std::string> addresses{"127.0.0.1", "0.0.0.0", "", "10.0.0.1"};
    std::string served_by;
    for (const std::string& address : addresses) registry.add({address, 80}, [&](ChannelPtr) { served_by = address; });
    EXPECT_FALSE(registry.add({"", 80}, {}));
    EXPECT_FALSE(registry.find({"127.0.0.1", 81}));

    for (const std::string& address : addresses) {
        registry.find({"127.0.0.1", 80})(nullptr);
        EXPECT_EQ(served_by, address);
        registry.remove({address, 80});
    }
    EXPECT_FALSE(registry.find({"127.0.0.1", 80}));
}

}  // namespace
}  // namespace tessaron::ssh
