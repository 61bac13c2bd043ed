/*
 * Turns SFTP status codes into errors and recognizes them again. A status travels as a
 * `std::error_code` of a private category, so callers can test for it whatever the message says.
 */
#include "sftp/protocol/error.h"

#include <array>

#include "base/utf8.h"

namespace tessaron::sftp {
namespace {

constexpr size_t longest_message = 1024;

class StatusCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "sftp"; }

    std::string message(int code) const override {
        static constexpr std::array texts{"Success",           "End of file",     "No such file",
                                          "Permission denied", "Failure",         "Bad message",
                                          "No connection",     "Connection lost", "Operation unsupported"};
        // The code comes from the peer and may be any number; one past the table, such as 9, reads
        // "SFTP status 9".
        const auto index = static_cast<uint32_t>(code);
        return index < texts.size() ? texts[index] : fmt::format("SFTP status {}", index);
    }
};

std::error_code code_of(Status status) {
    // Error codes compare their categories by address, so `has_status` relies on there being this
    // one instance.
    static const StatusCategory category;
    return {static_cast<int>(status), category};
}

}  // namespace

CoreError status_error(Status status, std::string_view message) {
    if (message.empty()) return CoreError(code_of(status));
    return CoreError(peer_text(message, longest_message), code_of(status));
}

bool has_status(const CoreError& error, Status status) {
    return error.code() == code_of(status);
}

bool is_transient_sftp_error(const CoreError& error) {
    return has_status(error, Status::connection_lost) || has_status(error, Status::no_connection);
}

}  // namespace tessaron::sftp
