#pragma once

#include <boost/asio/posix/stream_descriptor.hpp>

#include "base/condition.h"
#include "base/semaphore.h"
#include "platform/stream.h"
#include "terminal/pane_stream.h"

namespace tessaron {

/// A pane on streams of the platform layer: what a serial line and a local shell have in common.
class DeviceStream : public PaneStream {
public:
    Task<size_t> read(std::span<char> buffer) override;
    Task<void> write(std::string_view data) override;
    void close() override { closed_.set(); }

    bool is_closed() const { return closed_.is_set(); }

protected:
    /// Once `hang_up` is ready, if there is one, the stream ends where it would otherwise wait for more.
    DeviceStream(platform::Stream input, platform::Stream output, platform::Handle hang_up = {});

    /// Closes the stream and gives the device back to the system. Reading must be over.
    Async<> release();

private:
    /// A handle that can be waited for. Each is used by one task at a time, so none needs a strand.
    struct End {
        explicit End(platform::Stream from);
        End(const End&) = delete;
        End& operator=(const End&) = delete;
        ~End();

        Task<void> wait(asio::posix::descriptor_base::wait_type readiness);

        platform::Stream stream;
        asio::posix::stream_descriptor watcher;
    };

    Task<void> wait_for_output();
    Task<void> wait_for_hang_up();

    std::optional<End> input_;
    std::optional<End> output_;
    std::optional<End> hang_up_;
    bool has_hung_up_ = false;
    Semaphore writing_;
    Event closed_;
};

}  // namespace tessaron
