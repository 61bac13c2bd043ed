/*
 * Lists the machine's serial ports and opens one as a raw byte stream. open_serial_port reads the
 * port's present state, takes a lock, lets apply rewrite the state from the requested line, and
 * only then sets it, so a port found busy keeps its settings.
 */
#include "platform/serial_port.h"

// The kernel's own termios2, unlike the C library's termios, takes any baud rate.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>

#include <algorithm>

#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/posix/system_call.h"

namespace tessaron::platform {
namespace {

using namespace posix;

/// Old drivers, and programs that inspect the port, know a rate only by its code.
tcflag_t speed_code(std::uint32_t baud) {
    constexpr std::pair<std::uint32_t, tcflag_t> codes[] = {
        {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},   {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600}, {115200, B115200},
        {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [rate, code] : codes) {
        if (rate == baud) return code;
    }
    // With BOTHER the kernel takes the rate from c_ispeed and c_ospeed, which apply fills: 9600
    // gives B9600, 250000 gives BOTHER.
    return BOTHER;
}

tcflag_t size_code(std::uint8_t data_bits) {
    switch (data_bits) {
        case 5: return CS5;
        case 6: return CS6;
        case 7: return CS7;
        default: return CS8;
    }
}

// Clearing the three flag words turns off line editing, echo, signals and the translation of
// bytes. Of the old control flags only HUPCL survives, and CLOCAL keeps the missing carrier of a
// plain cable from counting as a hang-up.
void apply(const SerialLine& line, termios2& state) {
    state.c_iflag = state.c_oflag = state.c_lflag = 0;
    state.c_cflag = (state.c_cflag & HUPCL) | CREAD | CLOCAL | speed_code(line.baud) | size_code(line.data_bits);
    state.c_ispeed = state.c_ospeed = line.baud;
    state.c_cc[VMIN] = 1;
    state.c_cc[VTIME] = 0;
    if (line.parity != Parity::none) {
        state.c_cflag |= PARENB | (line.parity == Parity::odd ? PARODD : 0);
        // Without IGNPAR or PARMRK, a byte with wrong parity is read as zero.
        state.c_iflag |= INPCK;
    }
    if (line.two_stop_bits) state.c_cflag |= CSTOPB;
    if (line.flow_control == SerialFlowControl::hardware) state.c_cflag |= CRTSCTS;
    if (line.flow_control == SerialFlowControl::software) state.c_iflag |= IXON | IXOFF;
}

/// Virtual terminals have no device, and the 8250 driver lists spare ports of type 0 that have no chip.
bool is_real_port(const Path& entry) {
    return path_exists(entry / "device") && ascii::trim(read_file(entry / "type").value_or("")) != "0";
}

}  // namespace

IoResult<Stream> open_serial_port(const SerialLine& line) {
    // O_NONBLOCK also keeps the open from waiting for a carrier.
    Handle port(uninterrupted([&] { return ::open(line.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }));
    termios2 state{};
    if (!port || ::ioctl(port.get(), TCGETS2, &state) != 0) return last_error();
    // The lock is advisory and lasts as long as the port stays open. Failures other than a lock
    // held elsewhere are let pass.
    if (::flock(port.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        return io_failure(std::errc::device_or_resource_busy);
    }
    apply(line, state);
    if (::ioctl(port.get(), TCSETS2, &state) != 0) return last_error();

    // Fails on a port without modem lines, which then has none to lower.
    const int lowered = TIOCM_DTR | (line.flow_control == SerialFlowControl::hardware ? 0 : TIOCM_RTS);
    ::ioctl(port.get(), TIOCMBIC, &lowered);
    return Stream(std::move(port));
}

void discard_unsent(NativeHandle port) {
    int unsent = 0;
    if (::ioctl(port, TIOCOUTQ, &unsent) == 0 && unsent > 0) ::ioctl(port, TCFLSH, TCOFLUSH);
}

IoResult<std::vector<std::string>> list_serial_ports() {
    std::vector<std::string> ports;
    const auto entries = list_folder("/sys/class/tty");
    // A system without this folder is reported as having no ports, not as an error.
    if (!entries && entries.error() == std::errc::no_such_file_or_directory) return ports;
    if (!entries) return std::unexpected(entries.error());
    for (const FolderEntry& entry : *entries) {
        if (is_real_port(entry.path)) ports.push_back("/dev" / entry.path.filename());
    }
    // Sorted as text, so ttyS10 comes before ttyS2.
    std::ranges::sort(ports);
    return ports;
}

}  // namespace tessaron::platform
