#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io_result.h"
#include "platform/stream.h"

namespace tessaron::platform {

enum class Parity { none, odd, even };
enum class SerialFlowControl { none, hardware, software };

struct SerialLine {
    std::string path;  ///< "COM3", "/dev/ttyUSB0".
    std::uint32_t baud = 115200;
    std::uint8_t data_bits = 8;  ///< 5 to 8.
    Parity parity = Parity::none;
    bool two_stop_bits = false;
    SerialFlowControl flow_control = SerialFlowControl::none;

    bool operator==(const SerialLine&) const = default;
};

/// Opens the port as a raw line, for one holder at a time. DTR is held off, and so is RTS unless it serves flow
/// control.
IoResult<Stream> open_serial_port(const SerialLine& line);

/// Drops what the port has not sent yet. Closing waits for that otherwise, however long flow control holds it back.
void discard_unsent(NativeHandle port);

/// The paths of the machine's ports, in byte order.
IoResult<std::vector<std::string>> list_serial_ports();

}  // namespace tessaron::platform
