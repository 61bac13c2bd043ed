#include "terminal/device_stream.h"

#include "base/async.h"
#include "platform/serial_port.h"

namespace tessaron {
namespace {

using Readiness = asio::posix::descriptor_base;

bool would_wait(const platform::IoResult<size_t>& count) {
    return !count && count.error() == std::errc::timed_out;
}

}  // namespace

DeviceStream::End::End(platform::Stream from) : stream(std::move(from)), watcher(new_strand(), stream.native()) {}

DeviceStream::End::~End() {
    watcher.release();
}

Task<void> DeviceStream::End::wait(Readiness::wait_type readiness) {
    co_return co_await io(watcher.async_wait(readiness, as_task));
}

DeviceStream::DeviceStream(platform::Stream input, platform::Stream output, platform::Handle hang_up)
    : input_(std::in_place, std::move(input)), output_(std::in_place, std::move(output)) {
    if (hang_up) hang_up_.emplace(platform::Stream(std::move(hang_up)));
}

Task<size_t> DeviceStream::read(std::span<char> buffer) {
    while (!is_closed()) {
        const auto count = output_->stream.read_some(buffer, 0ms);
        if (!would_wait(count)) co_return CO_TRY(count);
        if (has_hung_up_) break;
        CO_TRY(co_await race(closed_.wait(), wait_for_output()));
    }
    co_return 0;
}

Task<void> DeviceStream::wait_for_output() {
    return hang_up_ ? race(output_->wait(Readiness::wait_read), wait_for_hang_up())
                    : output_->wait(Readiness::wait_read);
}

Task<void> DeviceStream::wait_for_hang_up() {
    CO_TRY(co_await hang_up_->wait(Readiness::wait_read));
    has_hung_up_ = true;
    co_return ok();
}

Task<void> DeviceStream::write(std::string_view data) {
    const auto turn = CO_TRY(co_await writing_.acquire());
    while (!data.empty()) {
        if (is_closed()) co_return fail(std::make_error_code(std::errc::broken_pipe));
        const auto count = input_->stream.write_some(data, 0ms);
        if (would_wait(count)) {
            CO_TRY(co_await race(closed_.wait(), input_->wait(Readiness::wait_write)));
        } else {
            const size_t written = CO_TRY(count);
            data.remove_prefix(written);
        }
    }
    co_return ok();
}

Async<> DeviceStream::release() {
    close();
    const auto turn = co_await shielded(writing_.acquire());
    co_await blocking([this] {
        platform::discard_unsent(input_->stream.native());
        input_.reset();
        output_.reset();
        hang_up_.reset();
    });
}

}  // namespace tessaron
