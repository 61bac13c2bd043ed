#include "terminal/output_tap.h"

namespace tessaron {
namespace {

constexpr size_t unread_limit = 256 * 1024;

}  // namespace

Result<void> OutputTap::open() {
    return condition_.update([this]() -> Result<void> {
        if (std::exchange(open_, true)) return fail("another transfer is running in this pane");
        interruption_.reset();
        return ok();
    });
}

void OutputTap::close() {
    condition_.update([this] {
        open_ = false;
        unread_ = std::string();
    });
}

Result<std::string> OutputTap::take() {
    return condition_.update([this]() -> Result<std::string> {
        if (interruption_) return fail(CoreError(*interruption_));
        return std::exchange(unread_, {});
    });
}

Task<void> OutputTap::wait() {
    return condition_.wait_until([this] { return interruption_ || !unread_.empty(); });
}

void OutputTap::feed(std::string_view bytes) {
    condition_.update([&] {
        if (!open_) return;
        unread_ += bytes;
        if (unread_.size() > unread_limit) unread_.erase(0, unread_.size() - unread_limit);
    });
}

void OutputTap::interrupt(std::string reason) {
    condition_.update([&] { interruption_ = std::move(reason); });
}

Task<void> OutputTap::wait_closed() {
    return condition_.wait_until([this] { return !open_; });
}

}  // namespace tessaron
