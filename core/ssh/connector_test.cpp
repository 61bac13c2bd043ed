/*
 * Checks that a connection attempt which gets no answer lets go of its socket, whether it runs
 * into its time limit or is given up by its caller. The system completes the TCP connection from
 * the listener's queue, so dialling succeeds and the handshake is what waits. Each test accepts
 * that connection afterwards and reads it to its end.
 */
#include "ssh/connector.h"

#include <gtest/gtest.h>
#include <boost/asio/ip/tcp.hpp>

#include "base/async.h"
#include "base/clock.h"
#include "base/uuid.h"
#include "platform/file_system.h"
#include "platform/known_folders.h"
#include "storage/core_storage.h"

namespace tessaron::ssh {
namespace {

/// A port whose connections are taken by the system and never answered.
class SilentServer : public testing::Test {
protected:
    ~SilentServer() override { std::ignore = platform::remove_tree(folder_); }

    const Path folder_ = platform::temporary_folder() / new_uuid();
    const std::shared_ptr<CoreStorage> storage_ = open_core_storage(folder_).value();
    asio::ip::tcp::acceptor listener_{new_strand(), {asio::ip::address_v4::loopback(), 0}};
    // Reads the port that the system chose for `listener_`, so it must be declared after it.
    const HostConfig host_{.host = "127.0.0.1", .port = listener_.local_endpoint().port()};
};

TEST_F(SilentServer, EndsTheHandshakeAtItsLimitAndClosesTheSocket) {
    Connector connector(*storage_, {.handshake = 20ms});
    EXPECT_EQ(block_on(connector.connect_ssh(host_, {})).error().chain(),
              fmt::format("SSH handshake timed out to 127.0.0.1:{}", host_.port));

    std::string received;
    boost::system::error_code ending;
    auto socket = listener_.accept();
    // Reads until an error comes. End of file shows that the client closed its side; a socket left
    // open would block here.
    asio::read(socket, asio::dynamic_buffer(received), ending);
    EXPECT_EQ(ending, asio::error::eof);
}

TEST_F(SilentServer, CanBeGivenUpAndThenDropsItsConnectionAtOnce) {
    Connector connector(*storage_);
    // Given up in the middle of the handshake, which waits for the server's first line.
    EXPECT_TRUE(block_on(until(sleep_for(500ms), connector.connect_ssh(host_, {}))).error().is_cancelled());
    // Started after the 500 ms wait, so that just the closing is timed.
    const Stopwatch watch;

    std::string received;
    boost::system::error_code ending;
    auto socket = listener_.accept();
    asio::read(socket, asio::dynamic_buffer(received), ending);
    EXPECT_EQ(ending, asio::error::eof);
    EXPECT_LT(watch.elapsed(), 5s);
}

}  // namespace
}  // namespace tessaron::ssh
