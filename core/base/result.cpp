#include "base/result.h"

namespace tessaron {

// The one place where errors are made: none may leave without words, whatever a library or peer gave us.
CoreError::CoreError(std::string message, std::error_code code) : layers_{std::move(message)}, code_(code) {
    if (layers_.front().find_first_not_of(" \t\r\n") != std::string::npos) return;
    layers_.front() = code ? code.message() : "";
    if (layers_.front().empty()) layers_.front() = "unexplained failure";
}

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
