#include "platform/serial_port.h"

#include <algorithm>

#include "platform/windows/registry.h"
#include "platform/windows/win32.h"

namespace tessaron::platform {
namespace {

using namespace windows;

/// A read gives what has come within this time.
constexpr DWORD read_time_out_ms = 20;

BYTE parity_code(Parity parity) {
    if (parity == Parity::none) return NOPARITY;
    return parity == Parity::odd ? ODDPARITY : EVENPARITY;
}

void apply(const SerialLine& line, DCB& state) {
    const bool hardware = line.flow_control == SerialFlowControl::hardware;
    state.fBinary = TRUE;
    state.BaudRate = line.baud;
    state.ByteSize = line.data_bits;
    state.Parity = parity_code(line.parity);
    state.fParity = line.parity != Parity::none;
    state.StopBits = line.two_stop_bits ? TWOSTOPBITS : ONESTOPBIT;
    state.fOutxCtsFlow = hardware;
    state.fRtsControl = hardware ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_DISABLE;
    state.fOutX = state.fInX = line.flow_control == SerialFlowControl::software;
    state.fDtrControl = DTR_CONTROL_DISABLE;
    state.fOutxDsrFlow = state.fDsrSensitivity = state.fErrorChar = state.fNull = FALSE;
}

}  // namespace

IoResult<Stream> open_serial_port(const SerialLine& line) {
    // Only COM1 to COM9 open without the prefix.
    auto port = open_overlapped(to_wide(line.path.starts_with('\\') ? line.path : R"(\\.\)" + line.path));
    if (!port) return std::unexpected(port.error());
    DCB state{};
    state.DCBlength = sizeof state;
    if (!::GetCommState(port->get(), &state)) return last_error();
    apply(line, state);
    if (!::SetCommState(port->get(), &state)) return last_error();

    COMMTIMEOUTS limits{};
    limits.ReadIntervalTimeout = limits.ReadTotalTimeoutConstant = read_time_out_ms;
    ::SetCommTimeouts(port->get(), &limits);
    return Stream(std::move(*port));
}

void discard_unsent(NativeHandle port) {
    ::PurgeComm(port, PURGE_TXABORT | PURGE_TXCLEAR);
}

IoResult<std::vector<std::string>> list_serial_ports() {
    std::vector<std::string> ports;
    const auto values = machine_registry_texts(LR"(Hardware\DEVICEMAP\SERIALCOMM)");
    if (!values && values.error() == std::errc::no_such_file_or_directory) return ports;
    if (!values) return std::unexpected(values.error());
    for (const auto& [device, port] : *values) ports.push_back(port);
    std::ranges::sort(ports);
    return ports;
}

}  // namespace tessaron::platform
