/*
 * Sends bytes out of a port whose plug feeds them back, and compares what returns. Without such a
 * port that test is skipped, while the checks on refused paths and on the port list still run.
 */
#include "platform/serial_port.h"

#include <numeric>

#include "platform/testing/fixtures.h"
#include "platform/testing/peers.h"

namespace tessaron::platform {
namespace {

using namespace fixtures;

TEST(SerialPort, CarriesEveryByteUnchangedForOneHolderAtATime) {
    const LoopedPort looped = looped_serial_port();
    if (looped.path.empty()) GTEST_SKIP() << "needs a port with a loop-back plug, named by TESSARON_LOOPED_PORT";
    std::string sent(256, '\0');
    // Fills in the values 0 to 255, among them carriage return, XON and XOFF, which a line that
    // isn't raw would alter or swallow.
    std::iota(sent.begin(), sent.end(), 0);

    for (const std::uint32_t baud : {9600, 115200}) {
        const Stream port = open_serial_port({.path = looped.path, .baud = baud}).value();
        EXPECT_TRUE(!open_serial_port({.path = looped.path}) || is_wine());  // Wine lets everyone share a port.
        std::string received(sent.size(), '\0');
        // Nothing has been sent yet, so the read must run into its limit and not return stray
        // bytes.
        EXPECT_THAT(port.read_some(received, std::chrono::milliseconds(50)), FailsWith(std::errc::timed_out));
        // Writes through the duplicate and reads from the original, which must be the same line.
        // At 9600 baud and 10 bits a byte, the 256 bytes take about 0.27 seconds.
        EXPECT_TRUE(port.duplicate()->write_all(sent, patience) && port.read_exactly(received, patience));
        EXPECT_EQ(received, sent);
    }
}

TEST(SerialPort, OnlyAPortOpens) {
    EXPECT_THAT(open_serial_port({.path = "COM250"}), FailsWith(std::errc::no_such_file_or_directory));
    // This path exists but is a program, so existing is not enough to be opened.
    EXPECT_FALSE(open_serial_port({.path = path_to_utf8(terminal_probe())}));
    EXPECT_TRUE(std::ranges::is_sorted(list_serial_ports().value()));
}

}  // namespace
}  // namespace tessaron::platform
