#include "base/result.h"

namespace tessaron {

CoreError::CoreError(std::string message, std::error_code code) : layers_{std::move(message)}, code_(code) {}

CoreError::CoreError(std::error_code code) : CoreError(code.message(), code) {}

CoreError CoreError::cancelled() {
    return CoreError("operation cancelled", std::make_error_code(std::errc::operation_canceled));
}

std::string CoreError::chain() const {
    return fmt::to_string(fmt::join(layers_.rbegin(), layers_.rend(), ": "));
}

CoreError CoreError::context(std::string text) const {
    CoreError wrapped = *this;
    wrapped.layers_.push_back(std::move(text));
    return wrapped;
}

}  // namespace tessaron
