#pragma once

#include "platform/serial_port.h"
#include "storage/host.h"
#include "terminal/device_stream.h"

namespace tessaron {

/// The line that a serial host describes. A word or number that means nothing gives the usual setting.
Result<platform::SerialLine> serial_line_of(const HostConfig& host);

/// A serial port as a pane.
class SerialStream final : public DeviceStream {
public:
    /// Fails with the system's error alone.
    static Task<std::shared_ptr<SerialStream>> open(platform::SerialLine line);

    SerialStream(platform::Stream input, platform::Stream output) : DeviceStream(std::move(input), std::move(output)) {}

    Task<void> write(std::string_view data) override;
    /// A line has no size.
    Task<void> resize(TerminalSize /*size*/) override { co_return ok(); }
    Async<CloseReason> finish(std::optional<CoreError> read_error) override;

    /// Waits until the port can be opened again.
    Task<void> wait_released() { return released_.wait(); }

private:
    Event released_;
};

}  // namespace tessaron
