#include "mcp/same_server.h"

#include "mcp/secret_copies.h"

#include "platform/testing/fixtures.h"
#include "storage/core_storage.h"
#include "storage/known_host_store.h"

namespace tessaron::mcp {
namespace {

using ThisMachinesServer = platform::fixtures::InFolder;

constexpr std::string_view own_key =
    "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIDv5VjADSyZZO9TepHeyuyJ63k9hihxciFqdxxHavPbT root@box\n";
constexpr std::string_view own_fingerprint = "SHA256:M6NrWISMWp1BW0qM3yrO5kWpBpU/dXwlXnxyPfWitfg";
constexpr std::string_view other_fingerprint = "SHA256:8O5uIbRNYZp5kui4O4YyNgiKcCVPmvA3u+I/qPAtn08";

// A host saved under a name this machine cannot look up, or reached through a jump host or a port forwarded back
// here, is this machine when the key it showed is this machine's server's.
TEST_F(ThisMachinesServer, IsKnownByTheHostKeyWhateverLeadsThere) {
    write("ssh/ssh_host_ed25519_key.pub", own_key);
    write("ssh/ssh_host_ed25519_key", "private, never read");
    write("ssh/ssh_host_rsa_key.pub", "not a key at all");
    write("ssh/authorized_keys.pub", "ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIOTHER x");
    const Path server = folder / "ssh";
    EXPECT_EQ(host_key_fingerprints(server), std::set<std::string>{std::string(own_fingerprint)});
    EXPECT_TRUE(host_key_fingerprints(folder / "missing").empty());

    const auto storage = open_core_storage(folder / "data").value();
    ASSERT_TRUE(trust_known_host(*storage, "bastion-only.internal", 22, "ssh-ed25519", own_fingerprint));
    ASSERT_TRUE(trust_known_host(*storage, "forwarded.example.net", 8022, "ssh-ed25519", own_fingerprint));
    ASSERT_TRUE(trust_known_host(*storage, "elsewhere.example.net", 22, "ssh-ed25519", other_fingerprint));

    const std::vector<std::tuple<std::string_view, uint16_t, bool>> cases{
        {"bastion-only.internal", 22, true},  {"Forwarded.Example.NET", 8022, true},
        {"forwarded.example.net", 22, false},  // another server, whose key is not on record
        {"elsewhere.example.net", 22, false}, {"never-seen.example.net", 22, false},
    };
    for (const auto& [host, port, here] : cases) {
        EXPECT_EQ(trusted_key_is_this_machines(*storage, host, port, server), here) << host << ':' << port;
    }
}

// A copy of a secret made on a server reached by one name is found when the server is reached by another name or
// port that shows the same key; one whose key is not known yet may be any server that holds copies.
TEST(SecretCopiesOfAServer, AreFoundUnderEveryNameThatShowsItsKey) {
    ServersSecretCopies copies;
    const std::string key = "key " + std::string(own_fingerprint);
    copies.add(std::vector<std::string>{"db.example.net:22", key}, {"/tmp/k/"});
    for (const SecretCopies& found : {copies.of({"10.0.0.5:2222", key}, true), copies.of({"db.example.net:22"}, true),
                                      copies.of({"new.example.net:22"}, false)}) {
        EXPECT_TRUE(found.overflowed || found.keys == std::vector<std::string>{"/tmp/k/"});
    }
    EXPECT_TRUE(copies.holds({"10.0.0.5:2222", key}, true));
    EXPECT_TRUE(copies.holds({"new.example.net:22"}, false));
    const std::string other = "key " + std::string(other_fingerprint);
    EXPECT_FALSE(copies.holds({"other.example.net:22", other}, true));
    EXPECT_TRUE(copies.of({"other.example.net:22", other}, true).keys.empty());
    EXPECT_FALSE(ServersSecretCopies().holds({"new.example.net:22"}, false));
}

}  // namespace
}  // namespace tessaron::mcp
