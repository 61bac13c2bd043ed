#include "session/serial_session.h"

#include "terminal/serial_stream.h"

namespace tessaron {
namespace {

class SerialSession final : public Session {
public:
    SerialSession(const HostConfig& host, platform::SerialLine line, std::shared_ptr<SerialStream> port)
        : Session(host, fmt::format("{} @ {}", line.path, line.baud),
                  fmt::format("serial://{}?baud={}", line.path, line.baud)),
          line_(std::move(line)),
          port_(std::move(port)) {}

    /// A device that has gone may come back.
    bool is_alive() const override { return true; }
    bool reopens_device() const override { return true; }

    Task<PaneStreamPtr> open_pane_stream(TerminalSize /*size*/) override {
        const auto turn = CO_TRY(co_await changing_port_.acquire());
        if (!std::exchange(has_had_pane_, true)) co_return port_;
        if (port_->is_closed()) CO_TRY(co_await port_->wait_released());
        port_ = CO_TRY(with_context(co_await SerialStream::open(line_), "failed reopening serial port {}", line_.path));
        co_return port_;
    }

    /// The port is free afterwards, so that a reconnect finds it so.
    Async<> close() override {
        const auto turn = co_await changing_port_.acquire();
        if (!turn) co_return;
        if (!std::exchange(has_had_pane_, true)) co_await port_->finish(std::nullopt);
        if (port_->is_closed()) std::ignore = co_await port_->wait_released();
    }

private:
    void type_startup_command(Pane& pane, const std::string& command) const override {
        pane.write_later(command + "\r\n", 300ms);
    }

    const platform::SerialLine line_;
    Semaphore changing_port_;
    std::shared_ptr<SerialStream> port_;  ///< As it was last opened.
    bool has_had_pane_ = false;
};

}  // namespace

Task<SessionPtr> open_serial_session(const HostConfig& host) {
    auto line = CO_TRY(serial_line_of(host));
    auto port = CO_TRY(with_context(co_await SerialStream::open(line), "failed opening serial port '{}' @ {} baud",
                                    line.path, line.baud));
    co_return std::make_shared<SerialSession>(host, std::move(line), std::move(port));
}

}  // namespace tessaron
