#include "terminal/serial_stream.h"

#include "base/async.h"
#include "base/text.h"

namespace tessaron {
namespace {

using platform::Parity;
using platform::SerialFlowControl;

constexpr std::pair<std::string_view, Parity> parity_words[] = {
    {"odd", Parity::odd}, {"o", Parity::odd}, {"even", Parity::even}, {"e", Parity::even}};

constexpr std::pair<std::string_view, SerialFlowControl> flow_control_words[] = {
    {"hardware", SerialFlowControl::hardware}, {"rts/cts", SerialFlowControl::hardware},
    {"rtscts", SerialFlowControl::hardware},   {"software", SerialFlowControl::software},
    {"xon/xoff", SerialFlowControl::software}, {"xonxoff", SerialFlowControl::software}};

template <class Setting, size_t count>
Setting setting_for(const std::optional<std::string>& text,
                    const std::pair<std::string_view, Setting> (&words)[count]) {
    for (const auto& [word, setting] : words) {
        if (text && equals_ignore_ascii_case(trim(*text), word)) return setting;
    }
    return Setting::none;
}

}  // namespace

Result<platform::SerialLine> serial_line_of(const HostConfig& host) {
    if (is_blank(host.host)) return fail("serial port device path is required (e.g. COM3 or /dev/ttyUSB0)");
    platform::SerialLine line{
        .path = std::string(trim(host.host)),
        .parity = setting_for(host.serial_parity, parity_words),
        .two_stop_bits = host.serial_stop_bits == 2,
        .flow_control = setting_for(host.serial_flow_control, flow_control_words),
    };
    if (host.serial_baud) line.baud = std::max(*host.serial_baud, 300U);
    if (host.serial_data_bits >= 5 && host.serial_data_bits <= 7) line.data_bits = *host.serial_data_bits;
    return line;
}

Task<std::shared_ptr<SerialStream>> SerialStream::open(platform::SerialLine line) {
    auto port = CO_TRY(co_await blocking([&] { return platform::open_serial_port(line); }));
    auto reader = CO_TRY(with_context(port.duplicate(), "failed cloning serial port reader handle"));
    co_return std::make_shared<SerialStream>(std::move(port), std::move(reader));
}

Task<void> SerialStream::write(std::string_view data) {
    co_return with_context(co_await DeviceStream::write(data), "serial write failed");
}

Async<CloseReason> SerialStream::finish(std::optional<CoreError> /*read_error*/) {
    co_await release();
    released_.set();
    co_return "serial port closed";
}

}  // namespace tessaron
